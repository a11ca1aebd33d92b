// Running one command of quillbox-cli; returns the exit status: 0 when every
// file was processed, 1 when some file was skipped, refused or failed, 2 for a
// missing password or an error that ended the command.
#pragma once

#include "cli/options.h"

namespace quillbox::cli {

int Run(const Options& options);

}  // namespace quillbox::cli
