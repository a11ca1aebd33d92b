// The notes on where an overwrite cannot reach old data: their wording for
// every kind of storage, and how often a batch gives them, on a real tmpfs.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "containers/files/overwrite_reach.h"
#include "containers/session/session.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace qc = quillbox::containers;
namespace qp = quillbox::platform;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

// The texts are compared whole, since they are what the user reads before files are deleted.
TEST(OverwriteReachNote, WordingForEachKindOfStorage) {
  struct Case {
    qp::FileSystemKind kind;
    std::optional<bool> rotational;
    std::string note;
  };
  // Shared by the plain solid-state note and by the file systems that add the drive as a second
  // reason.
  const std::string ssd =
      "the drive may keep old copies of these files where overwriting cannot reach them; only "
      "full-disk encryption protects them.";
  // `rotational` has three states: true for a spinning disk, false for a solid-state drive,
  // nullopt for unknown. Where data is overwritten in place, only a definite false brings a note;
  // unknown stays silent. F2FS on such a drive gets both reasons in one note, with the closing
  // sentence once.
  const Case cases[] = {
      {{"", qp::Overwrite::InPlace}, true, ""},
      {{"", qp::Overwrite::InPlace}, std::nullopt, ""},
      {{"", qp::Overwrite::InPlace},
       false,
       "Note: /home is on a solid-state drive: " + ssd + " Deleting them anyway."},
      {{"btrfs", qp::Overwrite::CopyOnWrite},
       std::nullopt,
       "Note: /home is on btrfs (copy-on-write): overwriting cannot reach the old copies of these "
       "files on the disk. Deleting them anyway."},
      {{"F2FS", qp::Overwrite::LogStructured},
       false,
       "Note: /home is on F2FS (log-structured): overwriting cannot reach the old copies of these "
       "files on the disk. It is also on a solid-state drive: " +
           ssd + " Deleting them anyway."},
      {{"tmpfs", qp::Overwrite::Memory},
       std::nullopt,
       "Note: /home is on tmpfs (in memory): overwriting cannot reach copies of these files that "
       "were swapped out to disk. Deleting them anyway."},
      {{"NFS", qp::Overwrite::Network},
       true,
       "Note: /home is on NFS (a network file system): overwriting cannot reach the server's "
       "disks, snapshots or backups. Deleting them anyway."},
      {{"FUSE", qp::Overwrite::Delegated},
       std::nullopt,
       "Note: /home is on FUSE (a FUSE file system): the program that serves it decides where "
       "data goes, so overwriting may not reach the old copies of these files. Deleting them "
       "anyway."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(qc::OverwriteReachNote("/home", c.kind, c.rotational), c.note);
  }
}

namespace {

// A tmpfs mounted over a fresh folder for the test, unmounted after; only
// root can mount one.
class OnTmpfs : public ::testing::Test {
 protected:
  void SetUp() override {
    mountPoint_ = dir_ / "mnt";
    mkdir(mountPoint_.c_str(), 0700);
    if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=8m,mode=0700") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    // Set only after the mount succeeded. TearDown also runs for a skipped test and must not try
    // to unmount then.
    mounted_ = true;
  }
  void TearDown() override {
    // A lazy unmount works even if something still holds a file open there, and it comes before
    // the members, dir_ among them, are destroyed.
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  }

  // Does not create folders: for "sub/c.txt" the test has to make "sub" first.
  std::string Make(const std::string& name) {
    const std::string path = mountPoint_ + "/" + name;
    WriteFile(path, TextBytes(5000));
    return path;
  }
  std::string TmpfsNote(const std::string& folder) const {
    return "Note: " + folder +
           " is on tmpfs (in memory): overwriting cannot reach copies of these files that were "
           "swapped out to disk. Deleting them anyway.";
  }

  TempDir dir_;
  std::string mountPoint_;
  bool mounted_ = false;
  // Declared before the session, which is constructed from it and so must also be destroyed first.
  RecordingHost host;
  qc::Session session{host};
};

}  // namespace

TEST_F(OnTmpfs, SecureDeletionNotesOncePerFolderAndBatchAndGoesOn) {
  mkdir((mountPoint_ + "/sub").c_str(), 0700);
  const Lines files = {Make("a.txt"), Make("b.txt"), Make("sub/c.txt")};
  for (const std::string& file : files)
    EXPECT_EQ(session.SecureDeleteFile(file), qc::Outcome::Done);
  // Three files in two folders give two notes: b.txt lies beside a.txt and adds none. The folder
  // counts, not the mount, so "sub" gets its own although it is on the same tmpfs.
  EXPECT_EQ(host.notes, (Lines{TmpfsNote(mountPoint_), TmpfsNote(mountPoint_ + "/sub")}));
  for (const std::string& file : files) EXPECT_FALSE(qp::EntryExists(file)) << file;

  host.notes.clear();
  session.SecureDeleteFile(Make("d.txt"));
  EXPECT_TRUE(host.notes.empty()) << "the same batch";
  // A new batch forgets which folders were noted, so e.txt brings the note that d.txt, in the same
  // folder, did not.
  session.BeginBatch();
  session.SecureDeleteFile(Make("e.txt"));
  EXPECT_EQ(host.notes, Lines{TmpfsNote(mountPoint_)});
}

// The order matters: the note has to come while the plain file is still intact, not after its
// overwriting has begun.
TEST_F(OnTmpfs, EncryptionNotesBeforeItsOverwrite) {
  const std::string plain = Make("report.pdf");
  // Kept from before the encryption, because the plain file is gone once EncryptFile returns.
  const Bytes original = ReadFile(plain);
  // The container is complete by then, and the plain file not yet touched.
  host.onNote = [&](const std::string&) {
    EXPECT_EQ(ReadFile(plain), original);
    EXPECT_TRUE(qp::EntryExists(mountPoint_ + "/report.cqs.sec"));
  };
  EXPECT_EQ(session.EncryptFile(plain), qc::Outcome::Done);
  // Also shows that a note was given at all; without one, the checks inside onNote would never
  // have run.
  EXPECT_EQ(host.notes, Lines{TmpfsNote(mountPoint_)});
  EXPECT_FALSE(qp::EntryExists(plain));
}

TEST(OverwriteNotes, NoteGoesToTheLogUnlessTheHostKeepsItApart) {
  // RecordingHost collects notes in a list apart from the log. This host goes back to the base
  // class's Note, to test what a host gets that does not override it.
  struct LogOnly : RecordingHost {
    using RecordingHost::RecordingHost;
    void Note(const std::string& message) override { qc::Host::Note(message); }
  } host;
  host.Note("Note: x");
  EXPECT_EQ(host.log, Lines{"Note: x"});
}
