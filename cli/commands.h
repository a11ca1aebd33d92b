// Running one command of quillbox-cli; returns the exit status that --help
// documents: 0 all done, 1 some file skipped, refused or failed, 2 usage,
// password or an error that ended the command, 3 some decryption kept
// unverified.
#pragma once

#include "cli/options.h"

namespace quillbox::cli {

int Run(const Options& options);

}  // namespace quillbox::cli
