// Where quillbox-cli's password comes from: a file, or the terminal. Never
// the command line, where other users could read it.
#pragma once

#include <optional>
#include <string>

namespace quillbox::cli {

// The file's whole content less one trailing LF or CR LF, used exactly; or,
// without a file, a line read from the terminal without echo (twice, and
// both must match, when `twice`). Nothing, with `error` set, on failure.
std::optional<std::string> ObtainPassword(const std::optional<std::string>& passwordFile,
                                          bool twice, std::string& error);

}  // namespace quillbox::cli
