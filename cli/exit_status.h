// quillbox-cli's exit statuses: the codes the commands return and, beside
// each, its lines in --help, so that the two cannot drift apart (the manual
// page is checked against --help in tests/cli).
#pragma once

#include <csignal>

namespace quillbox::cli {

// verify counts a container as done when the password opens it, and as kept
// unverified when nothing in it proves the password right or wrong: its exit
// status is 0 only when every container was verified.
inline constexpr int kAllDone = 0;
inline constexpr int kSomeNotDone = 1;    // skipped, refused or failed
inline constexpr int kCommandFailed = 2;  // usage, password, or an error that ended it
inline constexpr int kSomeKeptUnverified = 3;

// One exit status and what --help says of it.
struct ExitStatusRow {
  int code;
  const char* help;
};

// Every status, in the order --help lists them. An ending signal N (see
// interrupt.h) gives 128 + N, what a shell reports for a command that the
// signal ended.
inline constexpr ExitStatusRow kExitStatusTable[] = {
    {kAllDone,
     "every file was processed (and every decrypted file verified); verify:\n"
     "the password opens every container"},
    {kSomeNotDone,
     "some file was skipped, refused or failed, or looked like random data when\n"
     "decrypted and was not written (the log says which and why); verify: some\n"
     "container is not one, or decrypts to random data (a wrong password)"},
    {kCommandFailed,
     "usage error, missing, unreadable or not UTF-8 password, an output that is\n"
     "an input, or an error that ended the command (a full disk, a folder that\n"
     "takes no files); files not reached are untouched"},
    {kSomeKeptUnverified,
     "every file was decrypted, but nothing in some of them proves the password\n"
     "right: their containers were kept beside them; verify: the same, so the\n"
     "password may or may not be the right one"},
    {128 + SIGHUP, "stopped by SIGHUP (the terminal closed)"},
    {128 + SIGINT, "stopped by SIGINT (Ctrl+C)"},
    {128 + SIGQUIT, "stopped by SIGQUIT (Ctrl+\\)"},
    {128 + SIGTERM,
     "stopped by SIGTERM (kill, timeout, a service stopping); after any of these\n"
     "the file in progress was finished and the files not reached yet are untouched"},
};

}  // namespace quillbox::cli
