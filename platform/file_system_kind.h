// What kind of file system holds a path, as far as overwriting in place is
// concerned: on copy-on-write and log-structured file systems a write goes to
// new blocks and the old ones stay until reused; memory file systems may have
// swapped pages out; network and FUSE file systems store the data wherever
// their server decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillbox::platform {

enum class Overwrite {
  InPlace,        // an ordinary file system (ext4, XFS, vfat...): writes land on the old blocks
  CopyOnWrite,    // btrfs, ZFS, bcachefs
  LogStructured,  // F2FS, NILFS2
  Memory,         // tmpfs, ramfs
  Network,        // NFS, SMB/CIFS, Ceph, AFS, 9P
  Delegated,      // FUSE: a program decides
};

struct FileSystemKind {
  const char* name;  // "btrfs", "tmpfs"...; "" for an in-place one we do not name
  Overwrite overwrite;
};

// The kind for a statfs f_type value; unknown values are InPlace.
FileSystemKind KindOfFileSystemType(std::int64_t type);
// The kind of the file system that holds `path`; nothing when statfs fails.
std::optional<FileSystemKind> KindOfFileSystemAt(const std::string& path);

}  // namespace quillbox::platform
