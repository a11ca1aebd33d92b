// Decrypting one file container back into its plain file (see the failure
// rule in session.h).
#pragma once

#include <string>

#include "containers/core/outcome.h"
#include "containers/files/file_operation.h"
#include "containers/files/file_task.h"
#include "platform/folder.h"

namespace quillbox::containers {

// What becomes of an output that looks like random data. Withhold: it is
// the noise a wrong password gives, so nothing is written (LikelyWrongPassword)
// and the name stays free for the right password's output. Keep: the user
// knows the file is random-looking by nature (compressed or encrypted data)
// and wants it written; its container is kept all the same (KeptUnverified).
enum class RandomLooking { Withhold, Keep };

// The container `name` in `folder`; every act on it goes through that
// folder, which must outlive the task. Its waits for the device join the
// operation's group.
FileTask DecryptFileTask(FileOperation operation, const platform::Folder& folder, std::string name,
                         RandomLooking randomLooking = RandomLooking::Withhold);
// The same on its own, to its end.
Outcome DecryptFile(const FileOperation& operation, const platform::Folder& folder,
                    const std::string& name, RandomLooking randomLooking = RandomLooking::Withhold);
// The container `path` names, in the folder that holds it.
Outcome DecryptFile(const FileOperation& operation, const std::string& path,
                    RandomLooking randomLooking = RandomLooking::Withhold);

// Whether the password opens the container `name` in `folder`: the verdict a
// decryption would reach (see plaintext_check.h), reached the same way, with
// nothing written anywhere (no output, no staging file) and the container
// unchanged. Done: verified; KeptUnverified: nothing proves the password
// right or wrong; LikelyWrongPassword: it deciphers to random data. The
// refusals are a decryption's, with its lines.
Outcome VerifyFile(const FileOperation& operation, const platform::Folder& folder,
                   const std::string& name);
Outcome VerifyFile(const FileOperation& operation, const std::string& path);

}  // namespace quillbox::containers
