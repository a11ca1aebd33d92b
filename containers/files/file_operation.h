// What a per-file operation works with: the host it reports through, the
// opener of its files, the cipher component it keys afresh for every
// container, and the group it waits for the device with. The session hands
// its own parts to each operation.
#pragma once

#include "containers/core/host.h"
#include "containers/files/overwrite_reach.h"
#include "platform/file_opener.h"

namespace quillbox::cipher {
class TRijndael;
}

namespace quillbox::containers {

class DeviceGroup;
class KeyStock;

struct FileOperation {
  Host& host;
  platform::FileOpener& opener;
  cipher::TRijndael& cipher;
  // The batch's notes on overwrites that cannot reach old data; none: no notes.
  OverwriteNotes* notes = nullptr;
  // The group whose waits for the device it joins; none: it syncs on its own.
  DeviceGroup* group = nullptr;
  // Where a new container's key comes from; none: it is derived on the spot.
  KeyStock* keys = nullptr;
};

}  // namespace quillbox::containers
