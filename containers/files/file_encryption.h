// Encrypting one plain file into a container beside it (see the failure rule
// in session.h).
#pragma once

#include <string>

#include "containers/core/host.h"
#include "containers/core/outcome.h"
#include "containers/files/file_operation.h"
#include "containers/files/file_task.h"
#include "platform/folder.h"

namespace quillbox::containers {

// The file `name` in `folder`; every act on it goes through that folder,
// which must outlive the task. Its waits for the device join the operation's
// group.
FileTask EncryptFileTask(FileOperation operation, const platform::Folder& folder, std::string name);
// The same on its own, to its end.
Outcome EncryptFile(const FileOperation& operation, const platform::Folder& folder,
                    const std::string& name);
// The file `path` names, in the folder that holds it.
Outcome EncryptFile(const FileOperation& operation, const std::string& path);

}  // namespace quillbox::containers
