// The one order in which an output becomes a real file, for every operation
// that makes one (a container, a decrypted file, a saved document): its bytes
// on the device, then its name, then that name on the device; only after
// that may anything destructive follow (the plain file's overwrite, the
// container's removal). A power cut replays the file system's last committed
// state, and a file's sync does not commit its folder entry: in any other
// order the name could come back over bytes never written, or the only copy
// go before its replacement's name is.
//
// Defined here, inline, so that its coroutine is compiled in the operations
// that await it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "containers/files/device_group.h"
#include "containers/files/file_task.h"
#include "containers/files/output_file.h"
#include "platform/file_stream.h"
#include "platform/folder.h"

namespace quillbox::containers {

// Gives the complete `file` (its mode and times set) its name in `folder`
// once its bytes are on the device, and gives back the path once that name
// is on the device too; the waits join `group` (none: served at once).
// `name` names it (OutputFile::Reveal, RevealOver or RevealAs; for a file
// that has its name already, its path), or, asked with the bytes on the
// device, gives nothing when the output is no longer wanted: then nothing
// else is done and nothing comes back. A folder that cannot be synced is an
// ETargetError (OutputFile::FolderNotSynced).
inline FileStep<std::optional<std::string>> PublishInOrder(
    DeviceGroup* group, const platform::Folder& folder, platform::File& file,
    std::function<std::optional<std::string>()> name) {
  co_await FileOnDevice(group, file);
  std::optional<std::string> path = name();
  if (!path) co_return std::nullopt;
  if (const int error = co_await FolderOnDevice(group, folder)) {
    OutputFile::FolderNotSynced(*path, error);
  }
  co_return path;
}

}  // namespace quillbox::containers
