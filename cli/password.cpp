#include "cli/password.h"

#include <vector>

#include "cli/terminal.h"
#include "platform/file_stream.h"
#include "platform/secure_zero.h"

namespace quillbox::cli {
namespace {

std::string ReadPasswordFile(const std::string& path) {
  platform::FileStream file(path, platform::FileMode::Read);
  std::string text(static_cast<std::size_t>(file.Size()), '\0');
  text.resize(file.Read(text.data(), text.size()));
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::optional<std::string> ObtainPassword(const std::optional<std::string>& passwordFile,
                                          bool twice, std::string& error) {
  if (passwordFile) {
    try {
      return ReadPasswordFile(*passwordFile);
    } catch (const std::exception& e) {
      error = e.what();
      return std::nullopt;
    }
  }
  auto first = ReadSecretLine("Password: ");
  if (!first) {
    error = "no terminal to read the password from; use --password-file";
    return std::nullopt;
  }
  if (!twice) return first;
  auto second = ReadSecretLine("Repeat password: ");
  const bool same = second && *second == *first;
  if (second) platform::secure_zero(*second);
  if (!same) {
    platform::secure_zero(*first);
    error = "the passwords do not match";
    return std::nullopt;
  }
  return first;
}

}  // namespace quillbox::cli
