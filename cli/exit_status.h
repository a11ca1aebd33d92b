// quillbox-cli's exit statuses, as --help and the manual page list them.
#pragma once

namespace quillbox::cli {

inline constexpr int kAllDone = 0;
inline constexpr int kSomeNotDone = 1;    // skipped, refused or failed
inline constexpr int kCommandFailed = 2;  // usage, password, or an error that ended it
inline constexpr int kSomeKeptUnverified = 3;
// Stopped by SIGINT between two files: what a shell reports for a command
// that SIGINT ended (128 + 2).
inline constexpr int kInterrupted = 130;

}  // namespace quillbox::cli
