/*
 * Maps the f_type that statfs reports for a path to a name and an overwrite behaviour.
 * KindOfFileSystemAt asks the kernel and passes the number to KindOfFileSystemType, which searches
 * a fixed table from the front and falls back to InPlace.
 */
#include "platform/file_system_kind.h"

#include <sys/vfs.h>

#include <iterator>

namespace quillbox::platform {
namespace {

struct KnownType {
  std::int64_t type;  // statfs f_type, from <linux/magic.h> and the file systems' own sources
  FileSystemKind kind;
};

// The search compares low 32 bits and stops at the first match, so entries must differ in those
// bits.
constexpr KnownType kKnownTypes[] = {
    {0x9123683E, {"btrfs", Overwrite::CopyOnWrite}},
    {0x2fc12fc1, {"ZFS", Overwrite::CopyOnWrite}},
    {0xca451a4e, {"bcachefs", Overwrite::CopyOnWrite}},
    {0xF2F52010, {"F2FS", Overwrite::LogStructured}},
    {0x3434, {"NILFS2", Overwrite::LogStructured}},
    {0x01021994, {"tmpfs", Overwrite::Memory}},
    {0x858458f6, {"ramfs", Overwrite::Memory}},
    {0x6969, {"NFS", Overwrite::Network}},
    {0x517B, {"SMB", Overwrite::Network}},
    {0xFF534D42, {"CIFS", Overwrite::Network}},
    {0xFE534D42, {"SMB2", Overwrite::Network}},
    {0x00c36400, {"Ceph", Overwrite::Network}},
    {0x5346414F, {"AFS", Overwrite::Network}},
    {0x01021997, {"9P", Overwrite::Network}},
    {0x65735546, {"FUSE", Overwrite::Delegated}},
};

}  // namespace

FileSystemKind KindOfFileSystemType(std::int64_t type) {
  // f_type is a signed word on some ABIs: compare the low 32 bits.
  const auto low = static_cast<std::uint32_t>(type);
  for (const KnownType& known : kKnownTypes) {
    // A signed 32-bit f_type of 0xFF534D42 widens to 0xFFFFFFFFFF534D42; the cast leaves
    // 0xFF534D42 again, which matches CIFS.
    if (static_cast<std::uint32_t>(known.type) == low) return known.kind;
  }
  return {"", Overwrite::InPlace};
}

std::optional<FileSystemKind> KindOfFileSystemAt(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return std::nullopt;
  return KindOfFileSystemType(static_cast<std::int64_t>(info.f_type));
}

}  // namespace quillbox::platform
