#include "cli/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/terminal.h"
#include "platform/file_stream.h"
#include "platform/secure_zero.h"

namespace quillbox::cli {
namespace {

// Read to its end whatever it is (a pipe, a process substitution, a file
// another program holds locked): the password is only read, never changed.
std::string ReadPasswordFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw platform::EFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  }
  std::string text;
  text.reserve(1 << 16);  // a password never moves, leaving no copy behind
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      platform::secure_zero(text);
      platform::secure_zero(buffer, sizeof buffer);
      throw platform::EFileError("Cannot read file \"" + path + "\". " + std::strerror(e));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  platform::secure_zero(buffer, sizeof buffer);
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
