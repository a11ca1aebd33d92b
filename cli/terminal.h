// Questions asked on the controlling terminal (/dev/tty), so that standard
// input and output stay free for data.
#pragma once

#include <optional>
#include <string>

namespace quillbox::cli {

// Prompts and reads one line without echo, and puts the echo back; nothing
// when there is no terminal or an ending signal arrived (see interrupt.h).
std::optional<std::string> ReadSecretLine(const std::string& prompt);

// Asks a yes/no question; nothing when there is no terminal or an ending
// signal arrived.
std::optional<bool> AskYesNo(const std::string& question);

}  // namespace quillbox::cli
