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

// Reads the descriptor to its end, whatever it is (a pipe, a process
// substitution, a file another program holds locked): the password is only
// read, never changed. `what` names the source in an error.
std::string ReadPassword(int fd, const std::string& what) {
  std::string text;
  text.reserve(1 << 16);  // a password never moves, leaving no copy behind
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      platform::secure_zero(text);
      platform::secure_zero(buffer, sizeof buffer);
      throw platform::EFileError("Cannot read " + what + ". " + std::strerror(e));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  platform::secure_zero(buffer, sizeof buffer);
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

std::string ReadPasswordFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw platform::EFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  }
  try {
    std::string text = ReadPassword(fd, "file \"" + path + "\"");
    ::close(fd);
    return text;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// The caller handed the descriptor over for the password alone; it stays
// open (closing a descriptor the program did not open gains nothing).
std::string ReadPasswordDescriptor(int fd) {
  return ReadPassword(fd, "the password from file descriptor " + std::to_string(fd));
}

}  // namespace

std::optional<std::string> ObtainPassword(const PasswordSource& source, bool twice,
                                          std::string& error) {
  if (source.file || source.descriptor) {
    try {
      return source.file ? ReadPasswordFile(*source.file)
                         : ReadPasswordDescriptor(*source.descriptor);
    } catch (const std::exception& e) {
      error = e.what();
      return std::nullopt;
    }
  }
  auto first = ReadSecretLine("Password: ");
  if (!first) {
    error = "no terminal to read the password from; use --password-file or --password-fd";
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
