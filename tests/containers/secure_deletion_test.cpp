// SecureDeleteFile: every byte overwritten once, flushed, then the file goes.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "containers/files/secure_deletion.h"
#include "containers/session/session.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/temporary_name.h"
#include "test_support.h"
#include "tests/support/failing_file.h"

namespace qc = quillbox::containers;
namespace fs = std::filesystem;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

namespace {

class SecureDelete : public ::testing::Test {
 protected:
  // Runs the deletion and returns the file's bytes as they were when the
  // operation reported the overwrite (by then under a temporary name, the
  // only file in the folder).
  Bytes DeleteAndCapture(const std::string& path) {
    Bytes seen;
    host.onLog = [&](const std::string& line) {
      if (!line.starts_with("Securely Deleted ")) return;
      const Lines names = dir.Names();
      EXPECT_EQ(names.size(), 1u);
      EXPECT_TRUE(quillbox::platform::IsTemporaryName(names.at(0))) << names.at(0);
      seen = ReadFile(dir / names.at(0));
    };
    EXPECT_EQ(session.SecureDeleteFile(path), qc::Outcome::Done);
    host.onLog = nullptr;
    return seen;
  }

  TempDir dir;
  RecordingHost host;
  qc::Session session{host};
};

}  // namespace

TEST_F(SecureDelete, EveryByteIsOverwrittenWithRepeatedPieces) {
  for (const std::size_t size : {1, 999999, 1000000, 2000000, 2500000}) {
    SCOPED_TRACE(size);
    // 0xFF never occurs in the wipe data, so any survivor shows.
    WriteFile(dir / "victim.dat", Bytes(size, 0xFF));
    host.log.clear();
    const Bytes seen = DeleteAndCapture(dir / "victim.dat");
    ASSERT_EQ(seen.size(), size);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0xFF), 0);
    const std::size_t piece = std::min<std::size_t>(size, 1000000);
    for (std::size_t i = piece; i < seen.size(); ++i) ASSERT_EQ(seen[i], seen[i - piece]) << i;
    EXPECT_EQ(host.log, Lines{"Securely Deleted victim.dat"});
    EXPECT_TRUE(host.progress.empty());
    EXPECT_TRUE(dir.Names().empty());
  }
}

TEST_F(SecureDelete, EmptyFilesAreJustDeleted) {
  WriteFile(dir / "empty", "");
  EXPECT_EQ(session.SecureDeleteFile(dir / "empty"), qc::Outcome::Done);
  EXPECT_EQ(host.log, Lines{"Deleted empty file empty"});
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SecureDelete, ProgressOnlyAboveOneHundredMebibytes) {
  const std::uint64_t threshold = 104857600;
  WriteFile(dir / "at.img", "x");
  ASSERT_TRUE(SetFileSize(dir / "at.img", threshold));
  EXPECT_EQ(session.SecureDeleteFile(dir / "at.img"), qc::Outcome::Done);
  EXPECT_TRUE(host.progress.empty());

  WriteFile(dir / "above.img", "x");
  ASSERT_TRUE(SetFileSize(dir / "above.img", threshold + 1));
  EXPECT_EQ(session.SecureDeleteFile(dir / "above.img"), qc::Outcome::Done);
  ASSERT_EQ(host.progress.size(), 104u);  // before each of the full pieces
  for (std::size_t i = 0; i < host.progress.size(); ++i) {
    EXPECT_EQ(host.progress[i], (std::pair<std::int64_t, std::int64_t>(
                                    static_cast<std::int64_t>(i) * 1000000, threshold)));
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SecureDelete, LinksAreSkippedLockedFilesFailAloneMissingOnesAreSkipped) {
  WriteFile(dir / "target", "keep me");
  fs::create_symlink(dir / "target", dir / "link");
  EXPECT_EQ(session.SecureDeleteFile(dir / "link"), qc::Outcome::Skipped);
  EXPECT_EQ(host.log, Lines{"Skipping secure deletion of symbolic link link"});
  {
    LockHolder holder(dir / "target");
    EXPECT_EQ(session.SecureDeleteFile(dir / "target"), qc::Outcome::Failed);
  }
  EXPECT_EQ(session.SecureDeleteFile(dir / "missing"), qc::Outcome::Skipped);
  EXPECT_EQ(ReadFile(dir / "target"), ToBytes("keep me"));
  EXPECT_EQ(dir.Names(), (Lines{"link", "target"}));
  EXPECT_EQ(host.log, (Lines{"Skipping secure deletion of symbolic link link",
                             "Error: Cannot securely delete \"" + (dir / "target") +
                                 "\": Cannot open file \"" + (dir / "target") +
                                 "\". The file is in use by another process."}));
}

TEST_F(SecureDelete, HardLinkedFilesAndOtherKindsAreSkipped) {
  // Overwriting one name of a hard-linked file would destroy the others' content.
  WriteFile(dir / "h1", "shared content");
  ASSERT_EQ(link((dir / "h1").c_str(), (dir / "h2").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(session.SecureDeleteFile(dir / "h1"), qc::Outcome::Skipped);
  EXPECT_EQ(session.SecureDeleteFile(dir / "fifo"), qc::Outcome::Skipped);
  EXPECT_EQ(host.log, (Lines{"Skipping secure deletion of h1: it has other names (hard links), "
                             "whose content the overwrite would destroy",
                             "Skipping secure deletion of fifo: it is not a regular file"}));
  EXPECT_EQ(ReadFile(dir / "h2"), ToBytes("shared content"));
  EXPECT_EQ(dir.Names(), (Lines{"fifo", "h1", "h2"}));
}

TEST_F(SecureDelete, AFailedOverwriteIsNotReportedAsDone) {
  // The file left its name before the overwrite, so no half-overwritten
  // file ever carries it; it is removed all the same, and the log says it
  // was not fully overwritten.
  WriteFile(dir / "victim.dat", Bytes(3000000, 0xFF));
  quillbox::testing::FailingOpener fullDisk(1500000);
  qc::Session failing(host, fullDisk);
  EXPECT_EQ(failing.SecureDeleteFile(dir / "victim.dat"), qc::Outcome::Failed);
  ASSERT_EQ(host.log.size(), 2u);
  EXPECT_TRUE(host.log[0].find("No space left on device") != std::string::npos) << host.log[0];
  EXPECT_EQ(host.log[1],
            "Error: victim.dat could not be fully overwritten; it has been removed all the same, "
            "and parts of its content may remain on the device");
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SecureDelete, AFileThatCannotLeaveItsNameIsKeptAsItWas) {
  // In an append-only folder nothing can be renamed or removed: the file is
  // not overwritten under its own name, and the log says why it stays.
  WriteFile(dir / "stays.dat", Bytes(10, 0xFF));
  WriteFile(dir / "empty", "");
  if (!SetAppendOnly(dir.Path(), true)) GTEST_SKIP() << "append-only folders not available here";
  const qc::Outcome full = session.SecureDeleteFile(dir / "stays.dat");
  const qc::Outcome empty = session.SecureDeleteFile(dir / "empty");
  SetAppendOnly(dir.Path(), false);
  EXPECT_EQ(full, qc::Outcome::Failed);
  EXPECT_EQ(empty, qc::Outcome::Failed);
  EXPECT_EQ(host.log, (Lines{"Error: stays.dat could not be deleted: it cannot be renamed in its "
                             "folder (Operation not permitted); it has been kept as it was",
                             "Error: empty could not be deleted: it cannot be renamed in its "
                             "folder (Operation not permitted); it has been kept as it was"}));
  EXPECT_EQ(ReadFile(dir / "stays.dat"), Bytes(10, 0xFF));
}
