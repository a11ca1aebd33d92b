// Encrypting one plain file into a container beside it (see the failure rule
// in session.h).
#pragma once

#include <string>

#include "containers/file_operation.h"
#include "containers/outcome.h"

namespace quillbox::containers {

Outcome EncryptFile(const FileOperation& operation, const std::string& path);

}  // namespace quillbox::containers
