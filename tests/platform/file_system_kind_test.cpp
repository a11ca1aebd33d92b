// The file-system table and the block-device readings that decide whether
// an overwrite can reach a file's old data.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/block_storage.h"
#include "platform/file_system_kind.h"

namespace qp = quillbox::platform;

TEST(FileSystemKind, StatfsTypesFromTheKernelHeaders) {
  struct Case {
    std::int64_t type;
    const char* name;
    qp::Overwrite overwrite;
  };
  // Values from <linux/magic.h>, and ZFS's and bcachefs's own sources.
  const Case cases[] = {
      {0x9123683E, "btrfs", qp::Overwrite::CopyOnWrite},
      {0x2fc12fc1, "ZFS", qp::Overwrite::CopyOnWrite},
      {0xca451a4e, "bcachefs", qp::Overwrite::CopyOnWrite},
      {0xF2F52010, "F2FS", qp::Overwrite::LogStructured},
      {0x3434, "NILFS2", qp::Overwrite::LogStructured},
      {0x01021994, "tmpfs", qp::Overwrite::Memory},
      {0x858458f6, "ramfs", qp::Overwrite::Memory},
      {0x6969, "NFS", qp::Overwrite::Network},
      {0xFF534D42, "CIFS", qp::Overwrite::Network},
      {0xFE534D42, "SMB2", qp::Overwrite::Network},
      {0x65735546, "FUSE", qp::Overwrite::Delegated},
      // A signed f_type (as on some ABIs) is the same file system.
      {static_cast<std::int32_t>(0xF2F52010u), "F2FS", qp::Overwrite::LogStructured},
      {0xEF53, "", qp::Overwrite::InPlace},      // ext2/3/4
      {0x58465342, "", qp::Overwrite::InPlace},  // XFS: reflinks show as shared extents
      {0x4d44, "", qp::Overwrite::InPlace},      // vfat
      {0, "", qp::Overwrite::InPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const qp::FileSystemKind kind = qp::KindOfFileSystemType(c.type);
    EXPECT_STREQ(kind.name, c.name);
    EXPECT_EQ(kind.overwrite, c.overwrite);
  }
}

TEST(FileSystemKind, AMissingPathHasNoKind) {
  EXPECT_FALSE(qp::KindOfFileSystemAt("/nonexistent/quillbox/path"));
  EXPECT_TRUE(qp::KindOfFileSystemAt("/tmp"));
}

TEST(BlockStorage, RotationalFlagText) {
  EXPECT_EQ(qp::ParseRotational("1\n"), true);
  EXPECT_EQ(qp::ParseRotational("0\n"), false);
  EXPECT_EQ(qp::ParseRotational(""), std::nullopt);
  EXPECT_EQ(qp::ParseRotational("x"), std::nullopt);
}

TEST(BlockStorage, ReadingsNeverFailOnOddPaths) {
  // /proc has no block device; a missing path has nothing at all.
  EXPECT_EQ(qp::IsRotationalDevice("/proc/self/status"), std::nullopt);
  EXPECT_EQ(qp::IsRotationalDevice("/nonexistent/quillbox/path"), std::nullopt);
  EXPECT_EQ(qp::HasSharedExtents(-1), std::nullopt);
}

TEST(BlockStorage, AFreshFileSharesNoBlocks) {
  char tmpl[] = "/tmp/quillbox-extents-XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  const std::string data(100000, 'x');
  ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  const auto shared = qp::HasSharedExtents(fd);
  close(fd);
  unlink(tmpl);
  if (!shared) GTEST_SKIP() << "this file system does not report extents";
  EXPECT_FALSE(*shared);
}
