// Encrypting one plain file into a container beside it (see the failure rule
// in session.h).
#pragma once

#include <optional>
#include <string>

#include "containers/file_operation.h"
#include "containers/outcome.h"
#include "platform/folder.h"

namespace quillbox::containers {

// The file `name` in `folder`; every act on it goes through that folder.
Outcome EncryptFile(const FileOperation& operation, const platform::Folder& folder,
                    const std::string& name);
// The file `path` names, in the folder that holds it.
Outcome EncryptFile(const FileOperation& operation, const std::string& path);

// A file that an encryption leaves alone for its name (IsAlreadyEncrypted:
// "passwords.sec", "Keys.Sec", "{draft}" with hidden names on) is left alone
// as encrypted already only when its bytes also look like a container's, which
// are random throughout. Nothing when they do, or when the file cannot be
// read (it is left alone as before); otherwise the file is said to be what
// it is, a plain file under an encrypted file's name, and Refused comes back,
// so that the batch's count and exit status say that it is not encrypted.
std::optional<Outcome> CheckContainerLook(Host& host, const platform::Folder& folder,
                                          const std::string& name, platform::FileOpener& opener);

}  // namespace quillbox::containers
