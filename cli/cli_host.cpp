/*
 * Sends operation messages to the log writer at two levels and tests the stored password for
 * blankness.
 */
#include "cli/cli_host.h"

#include <algorithm>

namespace quillbox::cli {

CliHost::CliHost(std::string password, bool hideNames, LogFormat format)
    : password_(std::move(password)), hideNames_(hideNames), log_(format) {}

CliHost::~CliHost() = default;

void CliHost::Log(const std::string& message) {
  log_.Line(LogLevel::Info, message);
}

void CliHost::Note(const std::string& message) {
  log_.Line(LogLevel::Warning, message);
}

bool CliHost::PasswordMissing() {
  return IsBlankPassword(password_.value);
}

bool IsBlankPassword(const std::string& password) {
  // An empty password counts as blank. Without the cast, a UTF-8 byte such as 0xC3 would be -61
  // where char is signed.
  return std::all_of(password.begin(), password.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace quillbox::cli
