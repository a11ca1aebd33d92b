// Decrypting one file container back into its plain file (see the failure
// rule in session.h).
#pragma once

#include <string>

#include "containers/file_operation.h"
#include "containers/outcome.h"

namespace quillbox::containers {

Outcome DecryptFile(const FileOperation& operation, const std::string& path);

}  // namespace quillbox::containers
