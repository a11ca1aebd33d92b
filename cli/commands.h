// Running one command of quillbox-cli; returns the exit status that --help
// documents (see exit_status.h): 0 all done, 1 some file skipped, refused or
// failed, 2 usage, password or an error that ended the command, 3 some
// decryption kept unverified, 128 + N when the ending signal N arrived (see
// interrupt.h).
#pragma once

#include "cli/options.h"

namespace quillbox::cli {

int Run(const Options& options);

}  // namespace quillbox::cli
