// Where quillbox-cli's password comes from: a file, an inherited file
// descriptor, or the terminal. Never the command line or the environment,
// where other users and processes could read it.
#pragma once

#include <optional>
#include <string>

namespace quillbox::cli {

struct PasswordSource {
  std::optional<std::string> file;  // --password-file
  std::optional<int> descriptor;    // --password-fd
};

// What the file or descriptor holds, read to its end, less one trailing LF
// or CR LF, used exactly; or, with neither, a line read from the terminal
// without echo (twice, and both must match, when `twice`). A descriptor that
// is a terminal is read the way the terminal is, without echo. Nothing, with
// `error` set, on failure, on a password that is not valid UTF-8, and when an
// ending signal arrived meanwhile (see interrupt.h).
// A path that leads to the file the password is read from, for comparing it
// with the files a command writes or removes: the file, or the descriptor
// under /proc/self/fd (a pipe there matches no file). Nothing for the
// terminal.
std::optional<std::string> PasswordFilePath(const PasswordSource& source);

std::optional<std::string> ObtainPassword(const PasswordSource& source, bool twice,
                                          std::string& error);

}  // namespace quillbox::cli
