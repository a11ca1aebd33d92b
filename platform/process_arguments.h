// The command line as other users see it (/proc/PID/cmdline, ps, top): the
// kernel shows whatever the process's argument memory holds. Once the
// arguments are read, the names among them are taken out of that memory, as
// programs that set their own process title do, so that a file's name is
// not shown to every local user for the program's whole life.
#pragma once

#include <string>
#include <vector>

namespace quillbox::platform {

// Rewrites the argument memory of `argv` (as main received it) to hold only
// the arguments that contain none of `names` (argv[0] always stays), packed,
// with the rest wiped. argv's pointers are updated: a dropped argument reads
// as an empty string. Call it after everything that reads argv has read it.
// Empty names are ignored.
void HideNamesFromProcessList(int argc, char** argv, const std::vector<std::string>& names);

}  // namespace quillbox::platform
