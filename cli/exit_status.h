// quillbox-cli's exit statuses, as --help and the manual page list them.
#pragma once

namespace quillbox::cli {

// verify counts a container as done when the password opens it, and as kept
// unverified when nothing in it proves the password right or wrong: its exit
// status is 0 only when every container was verified.
inline constexpr int kAllDone = 0;
inline constexpr int kSomeNotDone = 1;    // skipped, refused or failed
inline constexpr int kCommandFailed = 2;  // usage, password, or an error that ended it
inline constexpr int kSomeKeptUnverified = 3;
// An ending signal N (see interrupt.h) gives 128 + N, what a shell reports
// for a command that the signal ended: 129 SIGHUP, 130 SIGINT, 131 SIGQUIT,
// 143 SIGTERM.

}  // namespace quillbox::cli
