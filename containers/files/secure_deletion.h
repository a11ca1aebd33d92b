// Secure deletion: the file gets a random temporary name, every byte of it
// is overwritten once with pseudo-random data that is flushed to the device,
// then it is emptied and removed.
#pragma once

#include <cstddef>
#include <string>

#include "containers/core/outcome.h"
#include "containers/files/file_operation.h"
#include "containers/files/file_task.h"
#include "platform/folder.h"
#include "platform/pseudo_random.h"

namespace quillbox::containers {

inline constexpr std::size_t kWipeBufferSize = 1000000;
// Files larger than this report their progress while they are overwritten.
inline constexpr std::uint64_t kProgressThreshold = 104857600;

// Renames, overwrites, empties and removes the file `name` in `folder` (see
// the failure rule in session.h). The operation's cipher is not used. The
// folder must outlive the task; its waits for the device join the
// operation's group.
FileTask SecureDeleteFileTask(FileOperation operation, const platform::Folder& folder,
                              std::string name);
// The same on its own, to its end.
Outcome SecureDeleteFile(const FileOperation& operation, const platform::Folder& folder,
                         const std::string& name);
// The file `path` names, in the folder that holds it.
Outcome SecureDeleteFile(const FileOperation& operation, const std::string& path);

// The question asked once before a secure-delete batch of `count` files:
// "Do you realy want to delete " + the name of `named` (one of them, as the
// file chooser reports it), + " plus N other files" when there are more.
std::string SecureDeleteQuestion(const std::string& named, std::size_t count);

// n characters, each uniform over 0-9, a-z and A-Z.
std::string RandomName(std::size_t n, platform::PseudoRandom& generator);

}  // namespace quillbox::containers
