// Questions asked on the controlling terminal (/dev/tty), so that standard
// input and output stay free for data.
#pragma once

#include <optional>
#include <string>

namespace quillbox::cli {

// Prompts and reads one line without echo, and puts the echo back on every
// way out (a stop by Ctrl+Z and a signal that ends the process included);
// nothing when there is no terminal or an ending signal arrived (see
// interrupt.h).
std::optional<std::string> ReadSecretLine(const std::string& prompt);
// The same on `fd`, a terminal the caller holds (--password-fd 0 at a
// shell); the prompt goes to it, or to standard error when it takes no
// writing.
std::optional<std::string> ReadSecretLine(int fd, const std::string& prompt);

// Asks a yes/no question; nothing when there is no terminal or an ending
// signal arrived.
std::optional<bool> AskYesNo(const std::string& question);

}  // namespace quillbox::cli
