// The signals that end a run: SIGINT (Ctrl+C), SIGTERM (kill, timeout,
// systemctl stop), SIGHUP (a closed terminal) and SIGQUIT (Ctrl+\). Each ends
// the run the way Ctrl+C does: the file in progress is finished (an
// operation cut off in the middle would leave its temporary files behind,
// and a secure deletion half done), then the batch stops, says how far it
// got, and the program exits with 128 + the signal's number, as a shell
// reports a command that the signal ended.
#pragma once

#include <string>

namespace quillbox::cli {

// From here to the end of the program, the ending signals only set a flag
// that the batch reads between files. Reads and writes under way resume
// instead of failing with EINTR. A signal ignored at the start (SIGINT for a
// command started in the background by a shell without job control, SIGHUP
// under nohup) stays ignored.
void CatchEndingSignals();

// The first ending signal that arrived, or 0.
int EndingSignal();

// `status`, or 128 + the ending signal's number when one arrived.
int ExitStatus(int status);

// What the log says a batch was stopped by: "Interrupted" (SIGINT), else
// "Interrupted by SIGTERM" and so on.
std::string StopReason();

// Waits until `fd` has something to read (or is at its end, or in error);
// false, without waiting further, as soon as an ending signal has arrived.
// Reads from a terminal or a pipe go through it, since a read resumed after
// the signal could wait for ever.
bool WaitForInput(int fd);

}  // namespace quillbox::cli
