// EncryptFile: outcomes, log lines, refusals and what failures leave behind.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "containers/files/output_file.h"
#include "containers/files/overlapped_streams.h"
#include "containers/session/session.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/temporary_name.h"
#include "test_support.h"
#include "tests/support/failing_file.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
namespace fs = std::filesystem;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

namespace {

class EncryptFile : public ::testing::Test {
 protected:
  Bytes Decrypted(const std::string& container) {
    return ref::Open(host.password, ReadFile(container));
  }

  TempDir dir;
  RecordingHost host;
  qc::Session session{host};
};

}  // namespace

TEST_F(EncryptFile, ReplacesThePlainFileWithItsContainer) {
  struct Case {
    const char* plain;
    const char* container;
    std::size_t size;
  };
  const Case cases[] = {
      {"report.pdf", "report.cqs.sec", 20009},
      {"photo.JPG", "photo.WCT.sec", 1},
      {"notes", "notes.noext.sec", 8192},
      {"{A1B2}", "{A1B2}.noext.sec", 15},
      {".profile", ".profile.noext.sec", 8193},
      {"big.bin", "big.ova.sec", 3 << 20},
      // Around the size from which reading and writing overlap the cipher.
      {"big.bin", "big.ova.sec", qc::kOverlapThreshold - 1},
      {"big.bin", "big.ova.sec", qc::kOverlapThreshold + 1},
      {"big.bin", "big.ova.sec", (9 << 20) + 8203},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    TempDir folder;
    const Bytes plain = RandomBytes(c.size, seed++);
    WriteFile(folder / c.plain, plain);
    host.log.clear();
    EXPECT_EQ(session.EncryptFile(folder / c.plain), qc::Outcome::Done);
    EXPECT_EQ(host.log, Lines{"Encrypting " + std::string(c.container) + " [" + c.plain + "]"});
    EXPECT_EQ(folder.Names(), Lines{c.container});
    EXPECT_EQ(ReadFile(folder / c.container).size(), c.size + 128);
    EXPECT_EQ(Decrypted(folder / c.container), plain);
  }
  EXPECT_FALSE(session.CipherInitialized());
}

TEST_F(EncryptFile, LargeFilesReportProgressWithinTheFile) {
  // Enciphering is the first half of the total, overwriting the second; each
  // reports every 4 MiB written.
  const std::int64_t size = (9 << 20) + 5;
  const Bytes plain = RandomBytes(size, 3);
  WriteFile(dir / "big.bin", plain);
  ASSERT_EQ(session.EncryptFile(dir / "big.bin"), qc::Outcome::Done);
  const std::int64_t total = 2 * size;
  using Progress = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(host.progress, (Progress{{4 << 20, total},
                                     {8 << 20, total},
                                     {size + (4 << 20), total},
                                     {size + (8 << 20), total}}));
  EXPECT_EQ(Decrypted(dir / "big.ova.sec"), plain);
}

TEST_F(EncryptFile, OverwritesThePlainBytesInPlaceBeforeRemovingTheName) {
  // A descriptor opened before shows what happened to the file's own bytes:
  // exactly its length was overwritten with the container's first bytes, so
  // the overwrite needs no new space on a full disk. A large file's bytes go
  // from the container to the plain file between helper threads.
  const std::pair<const char*, Bytes> cases[] = {
      {"secret.txt", ToBytes("a very secret plain text")}, {"large.txt", TextBytes((9 << 20) + 5)}};
  for (const auto& [name, plain] : cases) {
    WriteFile(dir / name, plain);
    const int fd = open((dir / name).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(session.EncryptFile(dir / name), qc::Outcome::Done);
    Bytes left(plain.size() + 1000);
    left.resize(static_cast<std::size_t>(pread(fd, left.data(), left.size(), 0)));
    close(fd);
    const Bytes container = ReadFile(dir / (std::string(name, std::strlen(name) - 4) + ".gkg.sec"));
    EXPECT_TRUE(left == Bytes(container.begin(), container.begin() + plain.size())) << name;
  }
}

TEST_F(EncryptFile, ModesAndTimesComeBackAfterARoundTrip) {
  // Outputs are private while they are written and get the source's mode and
  // times only when complete: a round trip gives back the file as it was.
  namespace qp = quillbox::platform;
  for (const mode_t mode : {0600u, 0640u, 0444u}) {
    SCOPED_TRACE(mode);
    TempDir folder;
    WriteFile(folder / "plan.txt", TextBytes(2000));
    ASSERT_EQ(chmod((folder / "plan.txt").c_str(), mode), 0);
    const struct timespec times[2] = {{1500000000, 0}, {1600000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "plan.txt").c_str(), times, 0), 0);
    std::vector<mode_t> modesWhileWritten;
    host.onLog = [&](const std::string& line) {
      if (!line.starts_with("Encrypting") && !line.starts_with("Decrypting")) return;
      for (const auto& name : folder.Names()) {
        if (name.find(".quillbox-incomplete-") == std::string::npos) continue;
        struct stat st {};
        if (stat((folder / name).c_str(), &st) == 0) modesWhileWritten.push_back(st.st_mode & 0777);
      }
    };
    ASSERT_EQ(session.EncryptFile(folder / "plan.txt"), qc::Outcome::Done);
    const auto container = qp::AttributesOf(folder / "plan.gkg.sec");
    EXPECT_EQ(container->mode, mode);
    EXPECT_EQ(container->modifySeconds, 1600000000);
    EXPECT_EQ(container->modifyNanoseconds, 123456789);
    ASSERT_EQ(session.DecryptFile(folder / "plan.gkg.sec"), qc::Outcome::Done);
    const auto plain = qp::AttributesOf(folder / "plan.txt");
    EXPECT_EQ(plain->mode, mode);
    EXPECT_EQ(plain->modifySeconds, 1600000000);
    EXPECT_EQ(plain->modifyNanoseconds, 123456789);
    EXPECT_EQ(ReadFile(folder / "plan.txt"), TextBytes(2000));
    // Outputs have no name at all while they are written where the file
    // system allows it; a named one must be private.
    for (const mode_t seen : modesWhileWritten) EXPECT_EQ(seen, 0600u);
    host.onLog = nullptr;
  }
}

TEST_F(EncryptFile, WhatAnotherProgramWritesMeanwhileIsNeverOverwrittenOrRemoved) {
  // Another program appends while the file is enciphered, or while it is
  // overwritten: through the name, or through a descriptor it opened before.
  // The appended data must never be overwritten or removed.
  const std::int64_t size = (9 << 20) + 5;
  const Bytes appended = ToBytes("appended");
  struct Case {
    const char* what;
    std::int64_t appendAt;  // the progress report after which to append
    bool throughDescriptor;
    qc::Outcome outcome;
    Lines names;
    bool plainAtItsName;  // big.bin holds the plain file with the appended bytes
  };
  const Case cases[] = {
      {"by name while enciphering", 4 << 20, false, qc::Outcome::Failed, {"big.bin"}, true},
      // The plain file has left its name: the other program writes a new file.
      {"by name while overwriting",
       size + (4 << 20),
       false,
       qc::Outcome::Done,
       {"big.bin", "big.ova.sec"},
       false},
      {"through a descriptor while overwriting",
       size + (4 << 20),
       true,
       qc::Outcome::Failed,
       {"big.bin", "big.ova.sec"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const Bytes plain = RandomBytes(size, 5);
    WriteFile(folder / "big.bin", plain);
    const int held = open((folder / "big.bin").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(held, 0);
    bool done = false;
    host.onProgress = [&](std::int64_t at, std::int64_t) {
      if (done || at < c.appendAt) return;
      if (c.throughDescriptor) {
        ASSERT_EQ(write(held, appended.data(), appended.size()), 8);
      } else {
        std::ofstream(folder / "big.bin", std::ios::app) << "appended";
      }
      done = true;
    };
    host.log.clear();
    EXPECT_EQ(session.EncryptFile(folder / "big.bin"), c.outcome);
    close(held);
    ASSERT_TRUE(done);
    EXPECT_EQ(folder.Names(), c.names);
    const Bytes now = ReadFile(folder / "big.bin");
    if (c.names.size() == 2) {
      EXPECT_EQ(Decrypted(folder / "big.ova.sec"), plain);
    }
    if (c.plainAtItsName) {
      Bytes expected = plain;
      expected.insert(expected.end(), appended.begin(), appended.end());
      EXPECT_EQ(now, expected);
    } else if (c.throughDescriptor) {
      ASSERT_EQ(now.size(), plain.size() + 8);
      EXPECT_EQ(Bytes(now.end() - 8, now.end()), appended);
      EXPECT_TRUE(host.log.back().starts_with("Error: " + (folder / "big.bin") +
                                              " was written to by another program"))
          << host.log.back();
    } else {
      EXPECT_EQ(now, appended);
    }
  }
  host.onProgress = nullptr;
}

TEST_F(EncryptFile, FilesWithOtherHardLinksAreSkipped) {
  // Overwriting one name would destroy what the other names hold.
  WriteFile(dir / "h1", "x\n");
  ASSERT_EQ(link((dir / "h1").c_str(), (dir / "h2").c_str()), 0);
  EXPECT_EQ(session.EncryptFile(dir / "h1"), qc::Outcome::Skipped);
  EXPECT_EQ(host.log, Lines{"Skipping encryption of h1: it has other names (hard links), whose "
                            "content the overwrite would destroy"});
  EXPECT_EQ(dir.Names(), (Lines{"h1", "h2"}));
  EXPECT_EQ(ReadFile(dir / "h2"), ToBytes("x\n"));
}

TEST_F(EncryptFile, RefusalsLeaveTheFileAsItWas) {
  struct Case {
    const char* name;
    std::uint64_t size;  // sparse beyond the first byte
    bool hideNames;
    Lines log;
  };
  const Case cases[] = {
      {"x", 0, false, {"Skipping encryption of empty file - \"x\""}},
      {"x.sec", 0, false, {"Skipping encryption of empty file - \"x.sec\""}},
      {"big.iso",
       4294967296,
       false,
       {"Error:big.iso is too large to encrypt.", "Files must be smaller than 4GB."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    WriteFile(folder / c.name, c.size ? "x" : "");
    ASSERT_TRUE(SetFileSize(folder / c.name, c.size));
    host.log.clear();
    host.hideNames = c.hideNames;
    EXPECT_NE(session.EncryptFile(folder / c.name), qc::Outcome::Done);
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(folder.Names(), Lines{c.name});
    EXPECT_EQ(quillbox::platform::FileSize(folder / c.name), c.size);
  }
}

TEST_F(EncryptFile, AnEncryptedFilesNameIsNotEnoughToBeLeftAlone) {
  // A container's bytes are random; a plain file under such a name is no
  // container and is refused, not taken for one.
  const Bytes container = ref::Seal(host.password, TextBytes(500), RandomBytes(128, 3));
  const Bytes text = TextBytes(500);
  const std::string notEncrypted =
      ": it has the name of an encrypted file, but its content is not encrypted (not random "
      "data). It has been left as it is; rename it to encrypt it.";
  struct Case {
    const char* name;
    bool hideNames;
    Bytes content;
    qc::Outcome outcome;
    std::string said;  // after "Skipping encryption of " and the name
  };
  const Case cases[] = {
      {"passwords.sec", false, text, qc::Outcome::Refused, notEncrypted},
      {"Keys.Sec", false, Bytes(300, 0), qc::Outcome::Refused, notEncrypted},
      {"{draft}", true, text, qc::Outcome::Refused, notEncrypted},
      {"REPORT.SEC", false, container, qc::Outcome::Skipped, ""},
      {"{A1B2}", true, container, qc::Outcome::Skipped, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    WriteFile(folder / c.name, c.content);
    host.log.clear();
    host.hideNames = c.hideNames;
    EXPECT_EQ(session.EncryptFile(folder / c.name), c.outcome);
    EXPECT_EQ(host.log, Lines{"Skipping encryption of " + std::string(c.name) + c.said});
    EXPECT_EQ(folder.Names(), Lines{c.name});
    EXPECT_EQ(ReadFile(folder / c.name), c.content);
  }
  // Real containers of every size, the smallest ones salt for the most part,
  // are never taken for plain files.
  host.hideNames = false;
  for (const std::size_t size : {1u, 15u, 100u, 5000u}) {
    for (unsigned seed = 0; seed < 25; ++seed) {
      SCOPED_TRACE(std::to_string(size) + " bytes, seed " + std::to_string(seed));
      WriteFile(dir / "c.sec", ref::Seal(host.password, TextBytes(size), RandomBytes(128, seed)));
      EXPECT_EQ(session.EncryptFile(dir / "c.sec"), qc::Outcome::Skipped);
    }
  }
}

TEST_F(EncryptFile, AFileNamedWithTheNoExtensionMarkComesBackUnderItsName) {
  // a.abrkg and a would both become a.noext.sec; each comes back as itself.
  WriteFile(dir / "a", "the file without extension\n");
  WriteFile(dir / "a.abrkg", "the file with the odd extension\n");
  ASSERT_EQ(session.EncryptFile(dir / "a"), qc::Outcome::Done);
  ASSERT_EQ(session.EncryptFile(dir / "a.abrkg"), qc::Outcome::Done);
  EXPECT_EQ(dir.Names(), (Lines{"a.abrkg.noext.sec", "a.noext.sec"}));
  for (const char* name : {"a.abrkg.noext.sec", "a.noext.sec"}) {
    session.DecryptFile(dir / name, qc::RandomLooking::Keep);
  }
  EXPECT_EQ(ReadFile(dir / "a"), ToBytes("the file without extension\n"));
  EXPECT_EQ(ReadFile(dir / "a.abrkg"), ToBytes("the file with the odd extension\n"));
}

TEST_F(EncryptFile, MissingFilesFoldersBlankPasswordsAndLinksAreSkipped) {
  WriteFile(dir / "target.txt", "plain");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "target.txt", dir / "link.txt");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  for (const char* name : {"missing", "folder", "dangling"}) {
    EXPECT_EQ(session.EncryptFile(dir / name), qc::Outcome::Skipped);
  }
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(session.EncryptFile(dir / "link.txt"), qc::Outcome::Skipped);
  EXPECT_EQ(host.log, Lines{"Skipping encryption of symbolic link link.txt"});

  host.log.clear();
  host.password = " \t ";
  const int before = host.passwordMissingCalls;
  EXPECT_EQ(session.EncryptFile(dir / "target.txt"), qc::Outcome::Skipped);
  EXPECT_EQ(host.passwordMissingCalls, before + 1);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(dir.Names(), (Lines{"dangling", "folder", "link.txt", "target.txt"}));
  EXPECT_EQ(ReadFile(dir / "target.txt"), ToBytes("plain"));
}

TEST_F(EncryptFile, AnExistingContainerNameIsNeverReplaced) {
  WriteFile(dir / "report.pdf", "new plain");
  WriteFile(dir / "report.cqs.sec", "an older container");
  EXPECT_EQ(session.EncryptFile(dir / "report.pdf"), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Note: Encrypted file already exists.",
                             "Encrypted file will be renamed to " + (dir / "report-001.cqs.sec"),
                             "Encrypting report-001.cqs.sec [report.pdf]"}));
  EXPECT_EQ(ReadFile(dir / "report.cqs.sec"), ToBytes("an older container"));
  EXPECT_EQ(Decrypted(dir / "report-001.cqs.sec"), ToBytes("new plain"));
}

// A run stopped after it published the container and before it removed the
// plain file leaves both; the next run overwrites and removes the plain file
// and makes no second container. A container that does not hold the file
// under this password is never taken for it (see the test above).
TEST_F(EncryptFile, AContainerAnInterruptedRunLeftIsNotMadeTwice) {
  const Bytes plain = TextBytes(5000);
  const Bytes container = ref::Seal(host.password, plain, RandomBytes(128, 3));
  WriteFile(dir / "report.pdf", plain);
  WriteFile(dir / "report.cqs.sec", container);
  EXPECT_EQ(session.EncryptFile(dir / "report.pdf"), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Note: report.cqs.sec already holds report.pdf, encrypted by a run"
                             " that was interrupted; it is kept, and report.pdf is overwritten"
                             " and removed"}));
  EXPECT_EQ(ReadFile(dir / "report.cqs.sec"), container);
  EXPECT_FALSE(fs::exists(dir / "report.pdf"));
  EXPECT_FALSE(fs::exists(dir / "report-001.cqs.sec"));

  // The same container under another password is another file's.
  host.log.clear();
  WriteFile(dir / "report.pdf", plain);
  host.password = "another password";
  EXPECT_EQ(session.EncryptFile(dir / "report.pdf"), qc::Outcome::Done);
  EXPECT_TRUE(fs::exists(dir / "report-001.cqs.sec"));
}

TEST_F(EncryptFile, WriteFailureWhileEncipheringEndsTheCommandAndRemovesTheContainer) {
  // A full disk is a failure of the target, not of this one file: it ends the
  // command, naming both files, with nothing left of the container; a large
  // file's container is written by a helper thread, which is gone too.
  const std::size_t threads = ThreadCount();
  for (const std::size_t size : {std::size_t{600000}, std::size_t{(9 << 20) + 5}}) {
    SCOPED_TRACE(size);
    const Bytes plain = RandomBytes(size, 3);
    WriteFile(dir / "data.bin", plain);
    quillbox::testing::FailingOpener fullDisk(size / 2);
    qc::Session failing(host, fullDisk);
    try {
      failing.EncryptFile(dir / "data.bin");
      ADD_FAILURE() << "no error";
    } catch (const qc::ETargetError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot encrypt \"" + (dir / "data.bin") +
                                           "\": Cannot write file \"" + (dir / "data.ova.sec") +
                                           "\". No space left on device");
      EXPECT_EQ(e.ErrorNumber(), ENOSPC);
    }
    EXPECT_EQ(dir.Names(), Lines{"data.bin"});
    EXPECT_EQ(ReadFile(dir / "data.bin"), plain);
    EXPECT_FALSE(failing.CipherInitialized());
    EXPECT_EQ(ThreadCount(), threads);
  }
}

TEST_F(EncryptFile, FailureBeforeThePlainFileIsTouchedRemovesTheContainer) {
  // The failure hits the final flush of the ciphertext and salt.
  WriteFile(dir / "small.txt", "small plain text");
  quillbox::testing::FailingOpener fullDisk(20);
  qc::Session failing(host, fullDisk);
  EXPECT_THROW(failing.EncryptFile(dir / "small.txt"), quillbox::platform::EFileError);
  EXPECT_EQ(dir.Names(), Lines{"small.txt"});
  EXPECT_EQ(ReadFile(dir / "small.txt"), ToBytes("small plain text"));
}

TEST_F(EncryptFile, FailureWhileOverwritingKeepsACompleteContainer) {
  // The plain file has left its name before the overwrite starts, so its
  // name never holds a damaged file; the container holds its content, so
  // what is left of it goes all the same, and the log says it was not fully
  // overwritten.
  const std::size_t threads = ThreadCount();
  for (const std::size_t size : {std::size_t{300000}, std::size_t{(9 << 20) + 5}}) {
    SCOPED_TRACE(size);
    TempDir folder;
    const Bytes plain = RandomBytes(size, 4);
    WriteFile(folder / "data.bin", plain);
    quillbox::testing::FailingOpener fullDisk(plain.size() + 128 + 1000);
    qc::Session failing(host, fullDisk);
    EXPECT_EQ(failing.EncryptFile(folder / "data.bin"), qc::Outcome::Failed);
    ASSERT_GE(host.log.size(), 2u);
    EXPECT_TRUE(host.log[host.log.size() - 2].starts_with("Error: " + (folder / "data.bin") +
                                                          " could not be overwritten ("))
        << host.log[host.log.size() - 2];
    EXPECT_EQ(host.log.back(),
              "It has been removed without being fully overwritten; its content is in "
              "data.ova.sec");
    EXPECT_EQ(folder.Names(), Lines{"data.ova.sec"});
    EXPECT_EQ(Decrypted(folder / "data.ova.sec"), plain);
    EXPECT_EQ(ThreadCount(), threads);
  }
}

TEST_F(EncryptFile, LockedAndUnreadableFilesFailAloneAReadOnlyFolderEndsTheCommand) {
  WriteFile(dir / "locked.txt", "locked");
  for (const LockKind kind : {LockKind::Flock, LockKind::Posix}) {
    LockHolder holder(dir / "locked.txt", kind);
    host.log.clear();
    EXPECT_EQ(session.EncryptFile(dir / "locked.txt"), qc::Outcome::Failed);
    EXPECT_EQ(host.log,
              Lines{"Error: Cannot encrypt \"" + (dir / "locked.txt") + "\": Cannot open file \"" +
                    (dir / "locked.txt") + "\". The file is in use by another process."});
  }
  WriteFile(dir / "unreadable.txt", "unreadable");
  ASSERT_EQ(chmod((dir / "unreadable.txt").c_str(), 0), 0);
  {
    PermissionsEnforced enforced;
    EXPECT_EQ(session.EncryptFile(dir / "unreadable.txt"), qc::Outcome::Failed);
  }
  TempDir readOnly;
  WriteFile(readOnly / "plain.txt", "plain");
  ASSERT_EQ(chmod(readOnly.Path().c_str(), 0555), 0);
  {
    PermissionsEnforced enforced;
    EXPECT_THROW(session.EncryptFile(readOnly / "plain.txt"), qc::ETargetError);
  }
  EXPECT_EQ(dir.Names(), (Lines{"locked.txt", "unreadable.txt"}));
  EXPECT_EQ(readOnly.Names(), Lines{"plain.txt"});
  EXPECT_EQ(ReadFile(readOnly / "plain.txt"), ToBytes("plain"));
}

TEST_F(EncryptFile, AFolderThatKeepsEveryNameLeavesThePlainFileWhole) {
  // Files can be created in an append-only folder but never renamed or
  // removed: the plain file cannot leave its name, so it stays whole beside
  // its complete container.
  WriteFile(dir / "stays.txt", "plain");
  if (!SetAppendOnly(dir.Path(), true)) GTEST_SKIP() << "append-only folders not available here";
  const auto outcome = session.EncryptFile(dir / "stays.txt");
  SetAppendOnly(dir.Path(), false);
  EXPECT_EQ(outcome, qc::Outcome::Failed);
  EXPECT_EQ(ReadFile(dir / "stays.txt"), ToBytes("plain"));
  EXPECT_EQ(dir.Names(), (Lines{"stays.gkg.sec", "stays.txt"}));
  EXPECT_EQ(Decrypted(dir / "stays.gkg.sec"), ToBytes("plain"));
}

TEST_F(EncryptFile, LargestFileIsEncrypted) {
  if (!SlowTestsEnabled()) GTEST_SKIP() << "4 GiB file; set QUILLBOX_SLOW_TESTS=1";
  WriteFile(dir / "max.img", "x");
  ASSERT_TRUE(SetFileSize(dir / "max.img", 4294967295u));
  EXPECT_EQ(session.EncryptFile(dir / "max.img"), qc::Outcome::Done);
  EXPECT_EQ(quillbox::platform::FileSize(dir / "max.vzt.sec"), 4294967295ull + 128);
}
