// DecryptFile: reference containers, log lines, refusals, the staging file,
// and what failures and wrong passwords leave behind.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "containers/files/output_file.h"
#include "containers/session/session.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"
#include "tests/support/failing_file.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
namespace fs = std::filesystem;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

namespace {

class DecryptFile : public ::testing::Test {
 protected:
  // A container of `plain` made by the independent path.
  std::string Container(const std::string& name, const Bytes& plain) {
    WriteFile(dir / name, ref::Seal(host.password, plain, RandomBytes(128, 7)));
    return dir / name;
  }

  TempDir dir;
  TempDir staging;  // the temporary folder the staging files go to
  ScopedEnv temp{"TEMP", staging.Path()};
  RecordingHost host;
  qc::Session session{host};
};

}  // namespace

TEST_F(DecryptFile, ReferenceContainersGiveBackTheirFiles) {
  // Only a verified output lets the container go; one that looks like random
  // data is written only when asked for.
  struct Case {
    const char* container;
    const char* password;
    const char* plain;
    qc::Outcome outcome;
    Lines after;  // log lines after "Finished Decrypting"
    qc::RandomLooking randomLooking = qc::RandomLooking::Withhold;
  };
  const char* umlauts = "\xC3\x84\xC3\x96\xC3\x9C \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F";
  const Case cases[] = {
      {"report.cqs.sec", "correct horse", "report.pdf", qc::Outcome::Done, {}},
      {"tiny.gkg.sec",
       "correct horse",
       "tiny.txt",
       qc::Outcome::KeptUnverified,
       {"Note: tiny.txt could not be verified (it is too short to check); tiny.gkg.sec has been "
        "kept."}},
      // Their contents are random bytes, which no check can tell from a wrong password's.
      {"notes.noext.sec",
       "correct horse",
       "notes",
       qc::Outcome::LikelyWrongPassword,
       {"WARNING: notes looks like random data: the password is probably wrong. Nothing was "
        "written; notes.noext.sec has been kept."}},
      {"photo.WCT.sec",
       umlauts,
       "photo.JPG",
       qc::Outcome::LikelyWrongPassword,
       {"WARNING: photo.JPG looks like random data: the password is probably wrong. Nothing was "
        "written; photo.WCT.sec has been kept."}},
      {"notes.noext.sec",
       "correct horse",
       "notes",
       qc::Outcome::KeptUnverified,
       {"Note: notes looks like random data; nothing in it proves the password right. It was "
        "written as asked, and notes.noext.sec has been kept."},
       qc::RandomLooking::Keep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    TempDir folder;
    WriteFile(folder / c.container, Fixture(c.container));
    host.password = c.password;
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(folder / c.container, c.randomLooking), c.outcome);
    Lines expected = {"Decrypting " + std::string(c.plain),
                      "Finished Decrypting " + std::string(c.plain)};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(host.log, expected);
    const bool written = c.outcome != qc::Outcome::LikelyWrongPassword;
    Lines names;
    if (written) names.push_back(c.plain);
    if (c.outcome != qc::Outcome::Done) names.push_back(c.container);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.Names(), names);
    if (written) {
      EXPECT_EQ(ReadFile(folder / c.plain), Fixture(std::string(c.plain) + ".expected"));
    }
  }
  EXPECT_TRUE(staging.Names().empty());
  EXPECT_FALSE(session.CipherInitialized());
}

// A verification reaches the verdict the decryption of the same container
// reaches, and leaves no trace: no output, no staging file, the container's
// bytes and times as they were. A hidden name is read back whether or not
// the option is on.
TEST_F(DecryptFile, VerifyReachesTheDecryptionsVerdictWritingNothing) {
  const char* umlauts = "\xC3\x84\xC3\x96\xC3\x9C \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F";
  struct Case {
    const char* container;
    const char* password;
    bool hideNames;
    qc::Outcome outcome;
  };
  const Case cases[] = {
      {"report.cqs.sec", "correct horse", false, qc::Outcome::Done},
      {"report.cqs.sec", "not the password", false, qc::Outcome::LikelyWrongPassword},
      {"tiny.gkg.sec", "correct horse", false, qc::Outcome::KeptUnverified},
      {"photo.WCT.sec", umlauts, false, qc::Outcome::LikelyWrongPassword},
      {"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "correct horse", false, qc::Outcome::Done},
      {"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "correct horse", true, qc::Outcome::Done},
      {"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "wrong", false, qc::Outcome::Refused},
      {"hello.sec", "correct horse", false, qc::Outcome::Skipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " " + c.password);
    TempDir folder;
    WriteFile(folder / c.container, Fixture(c.container));
    host.password = c.password;
    host.hideNames = c.hideNames;
    struct stat before {};
    ASSERT_EQ(stat((folder / c.container).c_str(), &before), 0);
    const auto verdict =
        session.VerifyFile(quillbox::platform::Folder::Holding(folder / c.container), c.container);
    EXPECT_EQ(verdict, c.outcome);
    struct stat after {};
    ASSERT_EQ(stat((folder / c.container).c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(folder.Names(), Lines{c.container});
    EXPECT_EQ(ReadFile(folder / c.container), Fixture(c.container));
    EXPECT_TRUE(staging.Names().empty());
    EXPECT_EQ(session.DecryptFile(folder / c.container), verdict);
  }
  EXPECT_FALSE(session.CipherInitialized());
}

TEST_F(DecryptFile, LargeContainersPassThroughTheStagingWindowIntact) {
  // Several staging windows and a partial last block.
  const Bytes plain = TextBytes((9 << 20) + 5);
  Container("big.gkg.sec", plain);
  EXPECT_EQ(session.DecryptFile(dir / "big.gkg.sec"), qc::Outcome::Done);
  EXPECT_EQ(ReadFile(dir / "big.txt"), plain);
  EXPECT_TRUE(staging.Names().empty());
}

TEST_F(DecryptFile, LargeContainersReportProgressWithinTheFile) {
  const Bytes plain = TextBytes((9 << 20) + 5);
  Container("big.gkg.sec", plain);
  ASSERT_EQ(session.DecryptFile(dir / "big.gkg.sec"), qc::Outcome::Done);
  const auto total = static_cast<std::int64_t>(plain.size());
  using Progress = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(host.progress, (Progress{{4 << 20, total}, {8 << 20, total}}));
  EXPECT_EQ(ReadFile(dir / "big.txt"), plain);
}

TEST_F(DecryptFile, ATakenPlainNameGetsAFreeVariant) {
  WriteFile(dir / "report.pdf", "an older report");
  WriteFile(dir / "report.cqs.sec", Fixture("report.cqs.sec"));
  EXPECT_EQ(session.DecryptFile(dir / "report.cqs.sec"), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Decrypting report.pdf", "Note: Decrypted file already exists.",
                             "Decrypted file will be renamed to " + (dir / "report-001.pdf"),
                             "Finished Decrypting report.pdf"}));
  EXPECT_EQ(ReadFile(dir / "report.pdf"), ToBytes("an older report"));
  EXPECT_EQ(ReadFile(dir / "report-001.pdf"), Fixture("report.pdf.expected"));
}

// A run stopped after it published the output and before it removed the
// container leaves both; the next run removes the container and writes no
// second copy. An output that only has the name stays beside a new one.
TEST_F(DecryptFile, AnOutputAnInterruptedRunLeftIsNotWrittenTwice) {
  WriteFile(dir / "report.pdf", Fixture("report.pdf.expected"));
  WriteFile(dir / "report.cqs.sec", Fixture("report.cqs.sec"));
  EXPECT_EQ(session.DecryptFile(dir / "report.cqs.sec"), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Decrypting report.pdf", "Finished Decrypting report.pdf",
                             "Note: report.cqs.sec is already decrypted: report.pdf holds the"
                             " same bytes, and no new copy was written"}));
  EXPECT_EQ(ReadFile(dir / "report.pdf"), Fixture("report.pdf.expected"));
  EXPECT_FALSE(fs::exists(dir / "report.cqs.sec"));
  EXPECT_FALSE(fs::exists(dir / "report-001.pdf"));
}

TEST_F(DecryptFile, NamesSizesAndContentsThatAreRefused) {
  struct Case {
    const char* name;
    Bytes content;
    std::uint64_t sparseSize;  // 0: as written
    bool hideNames;
    Lines log;  // "@" stands for the full path
  };
  const Case cases[] = {
      {"notes.sec",
       Fixture("hello.sec"),
       0,
       false,
       {"Skipping decryption of encrypted text file [@]", "Open this file in the text editor"}},
      {"notes.SEC",
       Fixture("hello.sec"),
       0,
       false,
       {"Skipping decryption of unencrypted file [@]"}},
      {"notes.txt", ToBytes("text"), 0, false, {"Skipping decryption of unencrypted file [@]"}},
      // A hidden name is looked for with the option on or off.
      {"{not-a-container}",
       ToBytes("ends in a byte larger than its size\xF0"),
       0,
       true,
       {"WARNING: Either {not-a-container} is not an encrypted file.",
        "or the wrong password was used.", "{not-a-container} has not been decrypted."}},
      {"{not-a-container}",
       ToBytes("ends in a byte larger than its size\xF0"),
       0,
       false,
       {"WARNING: Either {not-a-container} is not an encrypted file.",
        "or the wrong password was used.", "{not-a-container} has not been decrypted."}},
      {"a.b.sec", {}, 0, false, {"Note: Skipping empty file. [a.b.sec]"}},
      {"short.b.sec", Bytes(127, 1), 0, false, {"Error: @ is too short to be an encrypted file"}},
      // The ciphertext part passes the 32-bit count by one byte.
      {"huge.b.sec",
       Bytes(1, 1),
       4294967296 + 128,
       false,
       {"Error: File is too large to decrypt.", "Files must be smaller than 4GB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const std::string path = folder / c.name;
    WriteFile(path, c.content);
    if (c.sparseSize) {
      ASSERT_TRUE(SetFileSize(path, c.sparseSize));
    }
    host.hideNames = c.hideNames;
    host.log.clear();
    EXPECT_NE(session.DecryptFile(path), qc::Outcome::Done);
    Lines expected;
    for (std::string line : c.log) {
      if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, path);
      expected.push_back(line);
    }
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(folder.Names(), Lines{c.name});
    if (!c.sparseSize) {
      EXPECT_EQ(ReadFile(path), c.content);
    }
  }
}

TEST_F(DecryptFile, MissingFilesBlankPasswordsAndLinksAreSkipped) {
  Container("real.cqs.sec", TextBytes(100));
  fs::create_symlink(dir / "real.cqs.sec", dir / "link.cqs.sec");
  EXPECT_EQ(session.DecryptFile(dir / "missing.cqs.sec"), qc::Outcome::Skipped);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(session.DecryptFile(dir / "link.cqs.sec"), qc::Outcome::Skipped);
  EXPECT_EQ(host.log,
            Lines{"Skipping decryption of symbolic link [" + (dir / "link.cqs.sec") + "]"});
  host.password = "   ";
  EXPECT_EQ(session.DecryptFile(dir / "real.cqs.sec"), qc::Outcome::Skipped);
  EXPECT_EQ(host.log.size(), 1u);
  EXPECT_EQ(dir.Names(), (Lines{"link.cqs.sec", "real.cqs.sec"}));
}

TEST_F(DecryptFile, ContainerWithoutCiphertextIsKept) {
  // Any 128 bytes "decrypt" to an empty file under any password: no proof of
  // anything, and encryption never makes such a container.
  Container("a.b.sec", {});
  const Bytes whole = ReadFile(Container("cut.cqs.sec", TextBytes(5000)));
  WriteFile(dir / "cut.cqs.sec", Bytes(whole.begin(), whole.begin() + 128));
  for (const std::string name : {"a.b.sec", "cut.cqs.sec"}) {
    SCOPED_TRACE(name);
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(dir / name), qc::Outcome::Refused);
    EXPECT_EQ(host.log,
              Lines{"Note: " + name +
                    " holds no encrypted data, only a salt: it may have been cut off, and an "
                    "empty file would prove nothing about the password. Nothing was written; " +
                    name + " has been kept."});
  }
  EXPECT_EQ(dir.Names(), (Lines{"a.b.sec", "cut.cqs.sec"}));
  EXPECT_TRUE(staging.Names().empty());
}

TEST_F(DecryptFile, LockedAndUnreadableContainersAreReported) {
  const Bytes locked = ReadFile(Container("locked.cqs.sec", TextBytes(100)));
  const Bytes unreadable = ReadFile(Container("unreadable.cqs.sec", TextBytes(100)));
  ASSERT_EQ(chmod((dir / "unreadable.cqs.sec").c_str(), 0200), 0);
  {
    LockHolder holder(dir / "locked.cqs.sec");
    EXPECT_EQ(session.DecryptFile(dir / "locked.cqs.sec"), qc::Outcome::Failed);
  }
  {
    PermissionsEnforced enforced;
    EXPECT_EQ(session.DecryptFile(dir / "unreadable.cqs.sec"), qc::Outcome::Failed);
  }
  EXPECT_EQ(
      host.log,
      (Lines{"Error: " + (dir / "locked.cqs.sec") + " appears to be locked or not readable",
             "Error: " + (dir / "unreadable.cqs.sec") + " appears to be locked or not readable"}));
  chmod((dir / "unreadable.cqs.sec").c_str(), 0600);
  EXPECT_EQ(ReadFile(dir / "locked.cqs.sec"), locked);
  EXPECT_EQ(ReadFile(dir / "unreadable.cqs.sec"), unreadable);
  EXPECT_EQ(dir.Names(), (Lines{"locked.cqs.sec", "unreadable.cqs.sec"}));
}

TEST_F(DecryptFile, FailuresRemoveWhatWasMadeAndKeepTheContainer) {
  // While staging, while writing the plain file (for a large one, on a helper
  // thread that is gone afterwards), and in a folder that takes no files.
  const std::size_t threads = ThreadCount();
  const std::uint64_t large = (9 << 20) + 5;
  const struct {
    std::uint64_t size;
    std::uint64_t budget;
  } cases[] = {{large, 1000}, {large, (8 << 20) + 1000}, {300000, 1000}, {300000, 300000 + 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, budget " + std::to_string(c.budget));
    const Bytes container = ReadFile(Container("data.cqs.sec", TextBytes(c.size)));
    quillbox::testing::FailingOpener fullDisk(c.budget);
    qc::Session failing(host, fullDisk);
    EXPECT_THROW(failing.DecryptFile(dir / "data.cqs.sec"), qc::ETargetError);
    EXPECT_EQ(dir.Names(), Lines{"data.cqs.sec"});
    EXPECT_EQ(ReadFile(dir / "data.cqs.sec"), container);
    EXPECT_TRUE(staging.Names().empty());
    EXPECT_EQ(ThreadCount(), threads);
  }
  const Bytes container = ReadFile(dir / "data.cqs.sec");
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  {
    PermissionsEnforced enforced;
    EXPECT_THROW(session.DecryptFile(dir / "data.cqs.sec"), quillbox::platform::EFileError);
  }
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(dir.Names(), Lines{"data.cqs.sec"});
  EXPECT_EQ(ReadFile(dir / "data.cqs.sec"), container);
  EXPECT_TRUE(staging.Names().empty());
  EXPECT_FALSE(session.CipherInitialized());
}

TEST_F(DecryptFile, StagingFileHasNoNameOthersCanListAndLeavesTheirFilesAlone) {
  // The staging file is made without a name, so a hidden name never shows in
  // the temporary folder and a crash leaves nothing there; other files there
  // (one with the old staging name, a planted link) are never touched.
  WriteFile(staging / "data.cqs.tmp", "another run's staging file");
  fs::create_symlink(staging / "planted-target", staging / "data-001.cqs.tmp");
  Container("data.cqs.sec", TextBytes(1000));
  Lines seenWhileDecrypting;
  host.onLog = [&](const std::string& line) {
    if (line.starts_with("Decrypting ")) seenWhileDecrypting = staging.Names();
  };
  EXPECT_EQ(session.DecryptFile(dir / "data.cqs.sec"), qc::Outcome::Done);
  EXPECT_EQ(seenWhileDecrypting, (Lines{"data-001.cqs.tmp", "data.cqs.tmp"}));
  EXPECT_EQ(staging.Names(), (Lines{"data-001.cqs.tmp", "data.cqs.tmp"}));
  EXPECT_EQ(ReadFile(staging / "data.cqs.tmp"), ToBytes("another run's staging file"));
}

TEST_F(DecryptFile, WrongPasswordWritesNothingAndLeavesTheNameToTheRightOne) {
  const Bytes letter = TextBytes(400);
  const Bytes container = ReadFile(Container("letter.gkg.sec", letter));
  host.password = "not the password";
  EXPECT_EQ(session.DecryptFile(dir / "letter.gkg.sec"), qc::Outcome::LikelyWrongPassword);
  EXPECT_EQ(host.log,
            (Lines{"Decrypting letter.txt", "Finished Decrypting letter.txt",
                   "WARNING: letter.txt looks like random data: the password is "
                   "probably wrong. Nothing was written; letter.gkg.sec has been kept."}));
  EXPECT_EQ(dir.Names(), Lines{"letter.gkg.sec"});
  EXPECT_EQ(ReadFile(dir / "letter.gkg.sec"), container);
  EXPECT_TRUE(staging.Names().empty());
  // The right password afterwards writes the letter under its own name.
  host.password = "correct horse";
  EXPECT_EQ(session.DecryptFile(dir / "letter.gkg.sec"), qc::Outcome::Done);
  EXPECT_EQ(dir.Names(), Lines{"letter.txt"});
  EXPECT_EQ(ReadFile(dir / "letter.txt"), letter);
}

TEST_F(DecryptFile, DecryptingAgainWritesNoSecondCopyOfAnUnverifiedOutput) {
  // Unverified (too short to check), and random-looking kept as asked.
  Container("tiny.gkg.sec", ToBytes("hi"));
  Container("key.bin.sec", RandomBytes(3000, 11));
  const auto keep = qc::RandomLooking::Keep;
  ASSERT_EQ(session.DecryptFile(dir / "tiny.gkg.sec"), qc::Outcome::KeptUnverified);
  ASSERT_EQ(session.DecryptFile(dir / "key.bin.sec", keep), qc::Outcome::KeptUnverified);
  const Lines first = dir.Names();
  for (const auto& [container, plain, randomLooking] :
       {std::tuple{"tiny.gkg.sec", "tiny.txt", keep}, std::tuple{"key.bin.sec", "key.ova", keep},
        std::tuple{"key.bin.sec", "key.ova", qc::RandomLooking::Withhold}}) {
    SCOPED_TRACE(container);
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(dir / container, randomLooking), qc::Outcome::KeptUnverified);
    EXPECT_EQ(host.log.back(),
              "Note: " + std::string(container) + " is already decrypted: " + plain +
                  " holds the same bytes, and no new copy was written. " +
                  "Nothing in it proves the password right; " + container + " has been kept.");
  }
  EXPECT_EQ(dir.Names(), first);
  // A different file under that name is no earlier output.
  WriteFile(dir / "tiny.txt", "ho");
  EXPECT_EQ(session.DecryptFile(dir / "tiny.gkg.sec"), qc::Outcome::KeptUnverified);
  EXPECT_EQ(ReadFile(dir / "tiny-001.txt"), ToBytes("hi"));
}

// Under 16 bytes nothing tells a wrong password's output from the file, so
// it is written under the real name. The run with the right password then
// replaces it, complete and on the device, when it still carries the mark of
// an unverified output of the same container, unchanged; anything else under
// the name is the user's and stays, the output going beside it.
TEST_F(DecryptFile, TheRightPasswordReplacesAWrongOnesUnverifiedOutput) {
  WriteFile(dir / "probe", "x");
  if (setxattr((dir / "probe").c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no user extended attributes";
  }
  unlink((dir / "probe").c_str());
  const Bytes pin = ToBytes("PIN 4711");
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // after the wrong password's run
    bool replaced;
  };
  const auto path = dir / "pin.txt";
  const Case cases[] = {
      {"as the wrong password left it", [] {}, true},
      {"rewritten", [&] { WriteFile(path, "PIN 0000"); }, false},
      {"touched", [&] { ASSERT_EQ(utimes(path.c_str(), nullptr), 0); }, false},
      {"a copy of another container's output",
       [&] {
         // The same plain name, under a container with another salt.
         WriteFile(dir / "pin.gkg.sec", ref::Seal("correct horse", pin, RandomBytes(128, 8)));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : dir.Names()) unlink((dir / name).c_str());
    Container("pin.gkg.sec", pin);
    host.password = "not the password";
    ASSERT_EQ(session.DecryptFile(dir / "pin.gkg.sec"), qc::Outcome::KeptUnverified);
    const Bytes garbage = ReadFile(path);
    ASSERT_NE(garbage, pin);
    c.meanwhile();
    const Bytes before = ReadFile(path);
    host.password = "correct horse";
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(dir / "pin.gkg.sec"), qc::Outcome::KeptUnverified);
    if (c.replaced) {
      EXPECT_EQ(dir.Names(), (Lines{"pin.gkg.sec", "pin.txt"}));
      EXPECT_EQ(ReadFile(path), pin);
      EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                          "Note: pin.txt held what an earlier run wrote from pin.gkg.sec without"
                          " being able to verify it, unchanged since; it was replaced by this"
                          " run's output."),
                host.log.end());
      // Still unverified, it carries the mark in turn.
      EXPECT_GT(getxattr(path.c_str(), "user.quillbox.unverified", nullptr, 0), 0);
    } else {
      EXPECT_EQ(dir.Names(), (Lines{"pin-001.txt", "pin.gkg.sec", "pin.txt"}));
      EXPECT_EQ(ReadFile(path), before);
      EXPECT_EQ(ReadFile(dir / "pin-001.txt"), pin);
    }
  }
  // An output that proves the password right needs no mark.
  Container("letter.gkg.sec", TextBytes(400));
  ASSERT_EQ(session.DecryptFile(dir / "letter.gkg.sec"), qc::Outcome::Done);
  EXPECT_EQ(getxattr((dir / "letter.txt").c_str(), "user.quillbox.unverified", nullptr, 0), -1);
  EXPECT_EQ(errno, ENODATA);
}

// Where the file system keeps no extended attributes (ramfs here, vfat and
// some network shares elsewhere), an unverified output cannot be marked: the
// log says so, and a later run writes beside it as before.
TEST_F(DecryptFile, WithoutExtendedAttributesTheLogSaysAndOutputsGoBeside) {
  const std::string mnt = dir / "mnt";
  fs::create_directory(mnt);
  if (mount("none", mnt.c_str(), "ramfs", 0, "mode=0700") != 0) {
    GTEST_SKIP() << "cannot mount a ramfs here (needs root)";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};
  const Bytes pin = ToBytes("PIN 4711");
  WriteFile(mnt + "/pin.gkg.sec", ref::Seal(host.password, pin, RandomBytes(128, 7)));
  host.password = "not the password";
  ASSERT_EQ(session.DecryptFile(mnt + "/pin.gkg.sec"), qc::Outcome::KeptUnverified);
  EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                      "Note: pin.txt could not be marked as an unverified output (the file system"
                      " keeps no extended attributes). Should the password be wrong, a later run"
                      " with the right one cannot tell it from a file of yours and writes beside"
                      " it instead of over it."),
            host.log.end());
  const Bytes garbage = ReadFile(mnt + "/pin.txt");
  host.password = "correct horse";
  EXPECT_EQ(session.DecryptFile(mnt + "/pin.gkg.sec"), qc::Outcome::KeptUnverified);
  EXPECT_EQ(ReadFile(mnt + "/pin.txt"), garbage);
  EXPECT_EQ(ReadFile(mnt + "/pin-001.txt"), pin);
}

TEST_F(DecryptFile, NamesThatCannotBeWrittenAreRefused) {
  // "...sec" and "..noext.sec" name the parent and the folder itself; a free
  // variant of ".profile" would begin with "-".
  WriteFile(dir / ".profile", "taken");
  const std::string text(200, 'x');
  struct Case {
    const char* container;
    const char* said;  // the rest of the line after the container's name
  };
  const Case cases[] = {
      {"...sec", " decrypts to \"..\", which cannot be written: it is no file's name."},
      {"..noext.sec", " decrypts to \".\", which cannot be written: it is no file's name."},
      {".profile.noext.sec",
       " decrypts to \".profile\", which cannot be written: it exists already, and its free "
       "variant -001.profile would begin with \"-\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    Container(c.container, ToBytes(text));
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(dir / c.container), qc::Outcome::Refused);
    EXPECT_EQ(host.log, Lines{"Error: " + std::string(c.container) + c.said +
                              " Nothing was written; " + c.container + " has been kept."});
  }
  EXPECT_EQ(dir.Names(), (Lines{"...sec", "..noext.sec", ".profile", ".profile.noext.sec"}));
  // A name of the user's own that begins with "-" comes back as it was.
  Container("-n.gkg.sec", ToBytes(text));
  EXPECT_EQ(session.DecryptFile(dir / "-n.gkg.sec"), qc::Outcome::Done);
  EXPECT_EQ(ReadFile(dir / "-n.txt"), ToBytes(text));
}

TEST_F(DecryptFile, HiddenReferenceContainerIsRestoredFirst) {
  const std::string guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  WriteFile(dir / guid, Fixture(guid));
  host.hideNames = true;
  // Its content is random bytes, but the name read back proves the password.
  EXPECT_EQ(session.DecryptFile(dir / guid), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Decrypting " + guid + " [archive.tar.gz]",
                             "Finished Decrypting " + guid + " [archive.tar.gz]"}));
  EXPECT_EQ(ReadFile(dir / "archive.tar.gz"), Fixture("archive.tar.gz.expected"));
  EXPECT_EQ(dir.Names(), Lines{"archive.tar.gz"});
}

TEST_F(DecryptFile, LargestContainerIsDecrypted) {
  if (!SlowTestsEnabled()) GTEST_SKIP() << "4 GiB file; set QUILLBOX_SLOW_TESTS=1";
  WriteFile(dir / "max.vzt.sec", "x");
  ASSERT_TRUE(SetFileSize(dir / "max.vzt.sec", 4294967295u));
  // Zeros deciphered look like random data.
  EXPECT_NE(session.DecryptFile(dir / "max.vzt.sec", qc::RandomLooking::Keep),
            qc::Outcome::Refused);
  EXPECT_EQ(quillbox::platform::FileSize(dir / "max.img"), 4294967295u - 128);
}
