// How a file's blocks sit on the device, for the two cases where overwriting
// a file cannot reach its old data even on an in-place file system: a drive
// that remaps writes (solid-state drives keep old copies in blocks the
// operating system cannot address), and blocks shared with another file (a
// reflinked copy or a snapshot), which a write copies rather than changes.
#pragma once

#include <optional>
#include <string>

namespace quillbox::platform {

// Whether the block device that holds `path` is rotational, read from
// /sys/dev/block/MAJ:MIN/queue/rotational (for a partition, from its disk's
// queue). Nothing when that cannot be read (a network or memory file system,
// btrfs's anonymous devices, no /sys).
std::optional<bool> IsRotationalDevice(const std::string& path);

// Whether any extent of the open file is shared with another file (FIEMAP's
// FIEMAP_EXTENT_SHARED). Nothing when the file system does not report extents.
std::optional<bool> HasSharedExtents(int descriptor);

// The rotational flag from the text of a queue/rotational file ("0\n", "1\n").
std::optional<bool> ParseRotational(const std::string& text);

}  // namespace quillbox::platform
