// Decrypting one file container back into its plain file (see the failure
// rule in session.h).
#pragma once

#include <string>

#include "containers/file_operation.h"
#include "containers/outcome.h"
#include "platform/folder.h"

namespace quillbox::containers {

// The container `name` in `folder`; every act on it goes through that folder.
Outcome DecryptFile(const FileOperation& operation, const platform::Folder& folder,
                    const std::string& name);
// The container `path` names, in the folder that holds it.
Outcome DecryptFile(const FileOperation& operation, const std::string& path);

}  // namespace quillbox::containers
