#include "cli/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "cli/interrupt.h"
#include "cli/terminal.h"
#include "platform/file_stream.h"
#include "platform/secure_zero.h"
#include "platform/utf.h"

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
    if (!WaitForInput(fd)) {
      platform::secure_zero(text);
      throw std::runtime_error("stopped by a signal while reading " + what);
    }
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

// Opens the password file. A named pipe opens at once, without waiting for
// its writer (the wait is in ReadPassword, where an ending signal ends it);
// reads block again afterwards.
int OpenPasswordFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw platform::EFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string ReadPasswordFile(int fd, const std::string& path) {
  return ReadPassword(fd, "file \"" + path + "\"");
}

// The caller handed the descriptor over for the password alone; it stays
// open (closing a descriptor the program did not open gains nothing).
std::string ReadPasswordDescriptor(int fd) {
  return ReadPassword(fd, "the password from file descriptor " + std::to_string(fd));
}

// Key derivation takes the password as UTF-8 text, and every ill-formed
// sequence in it would become the same replacement character: different
// bytes (a binary key file, text in another encoding) would give one key,
// weaker than it looks. Such a password is refused rather than changed.
// Wipes the password when it is refused.
bool IsUtf8Password(std::string& password, const std::string& what, std::string& error) {
  if (platform::IsValidUtf8(password)) return true;
  platform::secure_zero(password);
  error = what + " is not valid UTF-8 text; a password is used as UTF-8 text, and bytes that " +
          "are not would all be read as one replacement character, so it is refused";
  return false;
}

}  // namespace

std::optional<std::string> PasswordFilePath(const PasswordSource& source) {
  if (source.file) return *source.file;
  if (source.descriptor) return "/proc/self/fd/" + std::to_string(*source.descriptor);
  return std::nullopt;
}

namespace {

// Reads the password as typed: one line without echo, twice and the same
// when `twice`. `fd` is the terminal handed over, or nothing for /dev/tty.
std::optional<std::string> TypedPassword(std::optional<int> fd, bool twice, std::string& error) {
  const auto ask = [&](const std::string& prompt) {
    return fd ? ReadSecretLine(*fd, prompt) : ReadSecretLine(prompt);
  };
  auto first = ask("Password: ");
  if (!first) {
    error = "no terminal to read the password from; use --password-file or --password-fd";
    return std::nullopt;
  }
  if (!IsUtf8Password(*first, "the password typed", error)) return std::nullopt;
  if (!twice) return first;
  auto second = ask("Repeat password: ");
  const bool same = second && *second == *first;
  if (second) platform::secure_zero(*second);
  if (!same) {
    platform::secure_zero(*first);
    error = "the passwords do not match";
    return std::nullopt;
  }
  return first;
}

}  // namespace

std::optional<std::string> ObtainPassword(const PasswordSource& source, bool twice,
                                          std::string& error) {
  // A terminal given as the descriptor (--password-fd 0 at a shell) is a
  // person typing: read as the prompt reads, never echoed.
  if (source.descriptor && ::isatty(*source.descriptor)) {
    return TypedPassword(source.descriptor, twice, error);
  }
  if (source.file || source.descriptor) {
    const std::string what =
        source.file ? "the password in file \"" + *source.file + "\""
                    : "the password from file descriptor " + std::to_string(*source.descriptor);
    int fd = -1;
    try {
      if (source.file) fd = OpenPasswordFile(*source.file);
      // A terminal named as the file (/dev/tty) is a person typing too.
      if (fd >= 0 && ::isatty(fd)) {
        std::optional<std::string> typed = TypedPassword(fd, twice, error);
        ::close(fd);
        return typed;
      }
      std::optional<std::string> read = source.file ? ReadPasswordFile(fd, *source.file)
                                                    : ReadPasswordDescriptor(*source.descriptor);
      if (fd >= 0) ::close(fd);
      if (!IsUtf8Password(*read, what, error)) return std::nullopt;
      return read;
    } catch (const std::exception& e) {
      if (fd >= 0) ::close(fd);
      error = e.what();
      return std::nullopt;
    }
  }
  return TypedPassword(std::nullopt, twice, error);
}

}  // namespace quillbox::cli
