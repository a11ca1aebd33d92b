#include "cli/cli_host.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/escaped_text.h"
#include "platform/secure_zero.h"

namespace quillbox::cli {

CliHost::CliHost(std::string password, bool hideNames)
    : password_(std::move(password)), hideNames_(hideNames) {}

CliHost::~CliHost() {
  platform::secure_zero(password_);
}

// Every log line is written here, escaped once (see platform/escaped_text.h).
void CliHost::Log(const std::string& message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(stderr, "%02d:%02d:%02d - %s\n", local.tm_hour, local.tm_min, local.tm_sec,
               platform::Escaped(message).c_str());
}

bool CliHost::PasswordMissing() {
  return IsBlankPassword(password_);
}

bool IsBlankPassword(const std::string& password) {
  return std::all_of(password.begin(), password.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace quillbox::cli
