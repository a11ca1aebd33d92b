// The file operations act only on the file they checked: a container or a
// file that another program moves onto the name while it is being decrypted
// or overwritten is never removed, overwritten or truncated. And the limits
// of the format: what encryption accepts, decryption opens.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "containers/format/limits.h"
#include "containers/session/session.h"
#include "containers/verdict/plaintext_check.h"
#include "platform/file_opener.h"
#include "platform/file_system.h"
#include "platform/temporary_name.h"
#include "test_support.h"
#include "tests/support/file_doubles.h"

namespace qc = quillbox::containers;
namespace fs = std::filesystem;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

namespace {

// A file that lets the test act after each write, as between two pieces of
// a long overwrite; everything else goes to the real file.
class SteppingFile final : public quillbox::testing::ForwardingFile {
 public:
  SteppingFile(std::unique_ptr<quillbox::platform::File> file, std::function<void()> afterWrite)
      : ForwardingFile(std::move(file)), afterWrite_(std::move(afterWrite)) {}
  void Write(const void* buffer, std::size_t count) override {
    Real().Write(buffer, count);
    if (afterWrite_) afterWrite_();
  }

 private:
  std::function<void()> afterWrite_;
};

// Opens real files that let the test act after each write.
class SteppingOpener final : public quillbox::platform::FileOpener {
 public:
  using FileOpener::Open;
  std::unique_ptr<quillbox::platform::File> Open(const quillbox::platform::FileAt& at,
                                                 quillbox::platform::FileMode mode) override {
    return std::make_unique<SteppingFile>(FileOpener::Open(at, mode), afterWrite);
  }
  std::function<void()> afterWrite;
};

// The one name in `dir` that is not among `known`.
std::string OtherName(const TempDir& dir, const Lines& known) {
  for (const auto& name : dir.Names()) {
    if (std::find(known.begin(), known.end(), name) == known.end()) return name;
  }
  return {};
}

Bytes ReadAt(const std::string& path, std::uint64_t offset, std::size_t n) {
  Bytes bytes(n);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), n, static_cast<off_t>(offset));
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace

TEST(ActOnWhatWasChecked, AContainerReplacedWhileItIsDecryptedIsKept) {
  // A sync client moves a newer version over the container's name in the
  // middle of the run: the newer file was never decrypted, so it stays, and
  // the run counts the file as failed.
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden name" : "plain name");
    TempDir dir, staging;
    ScopedEnv temp{"TEMP", staging.Path()};
    RecordingHost host;
    host.hideNames = hidden;
    qc::Session session{host};
    const Bytes plain = TextBytes((9 << 20) + 5);
    WriteFile(dir / "big.txt", plain);
    ASSERT_EQ(session.EncryptFile(dir / "big.txt"), qc::Outcome::Done);
    const Lines names = dir.Names();
    ASSERT_EQ(names.size(), 1u);
    const std::string container = names[0];

    const Bytes newer = RandomBytes(3000, 11);
    WriteFile(dir / "incoming.sec", newer);
    bool moved = false;
    host.onProgress = [&](std::int64_t, std::int64_t) {
      if (moved) return;
      ASSERT_EQ(rename((dir / "incoming.sec").c_str(), (dir / container).c_str()), 0);
      moved = true;
    };
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(dir / container), qc::Outcome::Failed);
    ASSERT_TRUE(moved) << "the run reported no progress";
    EXPECT_EQ(ReadFile(dir / container), newer);
    EXPECT_EQ(ReadFile(dir / "big.txt"), plain);
    Lines expected{"big.txt", container};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Names(), expected);
    ASSERT_FALSE(host.log.empty());
    EXPECT_TRUE(
        host.log.back().starts_with("Error: " + container +
                                    " was changed or replaced while it was being decrypted; it has "
                                    "been kept."))
        << host.log.back();
    EXPECT_TRUE(staging.Names().empty());
  }
}

TEST(ActOnWhatWasChecked, AFileMovedOntoTheNameMidOverwriteIsNeverTouched) {
  // The file being deleted has left its name for a temporary one before the
  // overwrite; another file moved onto either name meanwhile is not the file
  // that was checked, and keeps every byte and its name.
  struct Case {
    const char* what;
    bool ontoTemporaryName;
    qc::Outcome outcome;
  };
  const Case cases[] = {
      {"onto its own name", false, qc::Outcome::Done},
      {"onto the temporary name it is overwritten under", true, qc::Outcome::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RecordingHost host;
    SteppingOpener opener;
    qc::Session session{host, opener};
    WriteFile(dir / "target", RandomBytes(5000000, 3));
    const Bytes newer = TextBytes(4000);
    WriteFile(dir / "newcomer", newer);
    std::string movedTo;
    opener.afterWrite = [&] {
      if (!movedTo.empty()) return;
      movedTo = c.ontoTemporaryName ? OtherName(dir, {"target", "newcomer"}) : "target";
      ASSERT_TRUE(c.ontoTemporaryName ? quillbox::platform::IsTemporaryName(movedTo) : true)
          << movedTo;
      ASSERT_EQ(rename((dir / "newcomer").c_str(), (dir / movedTo).c_str()), 0);
    };
    EXPECT_EQ(session.SecureDeleteFile(dir / "target"), c.outcome);
    ASSERT_FALSE(movedTo.empty()) << "the overwrite wrote nothing";
    EXPECT_EQ(dir.Names(), Lines{movedTo});
    EXPECT_EQ(ReadFile(dir / movedTo), newer);
  }
}

TEST(Limits, ACiphertextPartOfUpTo32BitsOpensWithAndWithoutANameTrailer) {
  // The salt is 128 bytes; a name trailer adds its length to it.
  constexpr std::uint64_t kMax = 4294967295u;
  struct Case {
    std::uint64_t containerSize, trailerAndSalt;
    bool fits;
  };
  const Case cases[] = {
      {128, 128, true},                   // an empty file's container
      {127, 128, false},                  // shorter than its salt
      {0, 128, false},                    //
      {kMax + 128, 128, true},            // the largest plain file encryption takes
      {kMax + 129, 128, false},           //
      {kMax, 128, true},                  // a size that once was the limit of the whole container
      {kMax + 128 + 48, 128 + 48, true},  // with a name trailer
      {kMax + 128 + 49, 128 + 48, false},
      {kMax + 128 + 514, 128 + 514, true},
      {kMax + 128 + 515, 128 + 514, false},
      {UINT64_MAX, 128, false},
      {UINT64_MAX, UINT64_MAX, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.containerSize) + " - " + std::to_string(c.trailerAndSalt));
    EXPECT_EQ(qc::CipherPartFits(c.containerSize, c.trailerAndSalt), c.fits);
  }
  EXPECT_EQ(qc::kMaxPlainFileSize, qc::kMaxCipherBytes);
  static_assert(qc::CipherPartFits(qc::kMaxPlainFileSize + 128, 128));
}

TEST(Limits, TheLargestFileRoundTripsWithAndWithoutHiddenNames) {
  if (!SlowTestsEnabled()) GTEST_SKIP() << "4 GiB files; set QUILLBOX_SLOW_TESTS=1";
  constexpr std::uint64_t kSize = 4294967295u;
  // Text over the whole sample the result is judged by, so that it proves the password.
  const Bytes head = TextBytes(qc::kPlaintextSample), tail = ToBytes("the last bytes of the file");
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden name" : "plain name");
    TempDir dir, staging;
    ScopedEnv temp{"TEMP", staging.Path()};
    RecordingHost host;
    host.hideNames = hidden;
    qc::Session session{host};
    // Sparse: only the text at the start and the bytes at the end take room.
    WriteFile(dir / "edge.vhd", head);
    ASSERT_TRUE(SetFileSize(dir / "edge.vhd", kSize));
    {
      const int fd = open((dir / "edge.vhd").c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(kSize - tail.size())),
                static_cast<ssize_t>(tail.size()));
      close(fd);
    }
    ASSERT_EQ(session.EncryptFile(dir / "edge.vhd"), qc::Outcome::Done);
    const Lines names = dir.Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(session.DecryptFile(dir / names[0]), qc::Outcome::Done)
        << ::testing::PrintToString(host.log);
    ASSERT_EQ(dir.Names(), Lines{"edge.vhd"});
    EXPECT_EQ(quillbox::platform::FileSize(dir / "edge.vhd"), kSize);
    EXPECT_EQ(ReadAt(dir / "edge.vhd", 0, head.size()), head);
    EXPECT_EQ(ReadAt(dir / "edge.vhd", kSize - tail.size(), tail.size()), tail);
    EXPECT_EQ(ReadAt(dir / "edge.vhd", kSize / 2, 16), Bytes(16, 0));
  }
}
