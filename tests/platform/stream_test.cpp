/*
 * Runs the memory and file streams through writes, seeks, reads and size changes, and compares the
 * results with repeatable pseudo-random bytes or short known texts. The file tests work in a
 * temporary directory and often check the outcome on disk without going through the stream. Each
 * test declares its TempDir before its streams, so the streams are destroyed before the directory
 * is removed.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_stream.h"
#include "platform/memory_stream.h"

namespace qp = quillbox::platform;
namespace fs = std::filesystem;

namespace {

// The same seed gives the same bytes, and a shorter pattern is the start of a longer one, so tests
// can rebuild expected content from the length alone.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed = 1) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/quillbox-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces become a default-constructed iterator, which marks the end of the stream.
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(MemoryStream, WriteReadSeekAndShortRead) {
  qp::MemoryStream s;
  const auto data = Pattern(1000);
  s.Write(data.data(), data.size());
  EXPECT_EQ(s.Size(), 1000u);
  EXPECT_EQ(s.Position(), 1000u);
  s.SetPosition(990);
  std::uint8_t buf[20] = {};
  // Only 10 of the 1000 bytes remain after position 990, so a request for 20 returns 10, and the
  // next one returns 0 instead of throwing.
  EXPECT_EQ(s.Read(buf, sizeof buf), 10u);
  EXPECT_TRUE(std::equal(buf, buf + 10, data.begin() + 990));
  EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
  s.SetPosition(995);
  // ReadBuffer takes the full count or throws: 5 bytes remain here and 10 are asked for.
  EXPECT_THROW(s.ReadBuffer(buf, 10), qp::EStreamError);
}

TEST(MemoryStream, GrowsKeepsContentAndZeroFillsGaps) {
  qp::MemoryStream s;
  const auto data = Pattern(100000);
  // 100000 is 14285 pieces of 7 plus 5 bytes, so the last write is shorter.
  for (std::size_t i = 0; i < data.size(); i += 7)
    s.Write(data.data() + i, std::min<std::size_t>(7, data.size() - i));
  EXPECT_EQ(s.Bytes(), data);
  s.SetSize(100010);
  EXPECT_EQ(s.Data()[100005], 0);
  s.SetSize(10);
  EXPECT_EQ(s.Size(), 10u);
  s.Clear();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Position(), 0u);
}

// Reserved room is not part of the stream: size, position and content stay,
// and the bytes a write skips over or a larger size takes in read as zeros
// (under the address sanitizer fresh memory is filled with non-zero bytes, so
// a missing fill shows there).
TEST(MemoryStream, ReservedRoomStaysOutsideAndGapsReadAsZeros) {
  const auto data = Pattern(10);
  qp::MemoryStream s(data);
  s.SetPosition(3);
  s.Reserve(3000);
  EXPECT_EQ(s.Size(), 10u);
  EXPECT_EQ(s.Position(), 3u);
  EXPECT_EQ(s.Bytes(), data);
  s.SetPosition(2000);
  const std::uint8_t one = 0x5a;
  // The size becomes 2001. Bytes 10 to 1999 were never written and lie in the reserved room, so
  // the write itself has to clear them.
  s.Write(&one, 1);
  auto expected = data;
  expected.resize(2001, 0);
  expected[2000] = one;
  EXPECT_EQ(s.Bytes(), expected);
  s.SetSize(2500);
  expected.resize(2500, 0);
  EXPECT_EQ(s.Bytes(), expected);
  s.Reserve(5);  // never shrinks
  EXPECT_EQ(s.Bytes(), expected);
}

// A position computed as Size() - 128 on a shorter stream lies nearly 2^64
// bytes past the end; writing there is refused before anything grows, and
// the stream keeps its bytes.
TEST(MemoryStream, WriteFarPastTheEndIsRefused) {
  const auto data = Pattern(10);
  const std::uint8_t bytes[128] = {};
  struct Case {
    std::uint64_t position;
    std::size_t count;
  };
  // The subtraction wraps: 10 - 128 becomes 2^64 - 118. Adding a count of 128 wraps again to 10,
  // the current size, so a check of the end position alone would let that write through. The last
  // case ends just one byte over kMaxSize.
  const Case cases[] = {
      {data.size() - 128, 1},    // far past the end
      {data.size() - 128, 128},  // and the end wraps round to the size
      {qp::MemoryStream::kMaxSize, 1},
      {qp::MemoryStream::kMaxSize - 1, 2},
  };
  for (const auto& c : cases) {
    qp::MemoryStream s(data);
    // Setting the position far past the end is accepted; the refusal comes from Write.
    s.SetPosition(c.position);
    EXPECT_THROW(s.Write(bytes, c.count), qp::EStreamError) << c.position << " + " << c.count;
    EXPECT_EQ(s.Bytes(), data);
  }
}

TEST(MemoryStream, CopyFromCopiesExactCountOrFails) {
  qp::MemoryStream a(Pattern(70000));
  qp::MemoryStream b;
  a.SetPosition(5);
  // From position 5 there are 69995 bytes left. Copying 69990 leaves 5, so the later request for 6
  // must fail.
  b.CopyFrom(a, 69990);
  EXPECT_EQ(b.Size(), 69990u);
  EXPECT_EQ(a.Position(), 69995u);
  EXPECT_THROW(b.CopyFrom(a, 6), qp::EStreamError);
}

TEST(FileStream, RoundTripAcrossBufferBoundariesInMixedPieces) {
  TempDir dir;
  const auto path = dir.File("data.bin");
  const auto data = Pattern(3 * qp::FileStream::kBufferSize + 12345);
  {
    qp::FileStream out(path, qp::FileMode::Create);
    std::size_t at = 0;
    // The single byte pushes later writes off round offsets, and one piece is larger than the
    // whole buffer.
    const std::size_t pieces[] = {8192, 1, qp::FileStream::kBufferSize + 3, 100, 65536};
    for (int i = 0; at < data.size(); ++i) {
      const std::size_t n = std::min(pieces[i % 5], data.size() - at);
      out.Write(data.data() + at, n);
      at += n;
    }
    // Asked before Close, so the size has to include bytes not yet written out to the file.
    EXPECT_EQ(out.Size(), data.size());
    out.Close();
  }
  EXPECT_EQ(ReadAll(path), data);

  qp::FileStream in(path, qp::FileMode::Read);
  std::vector<std::uint8_t> back(data.size());
  std::size_t at = 0;
  for (int i = 0; at < back.size(); ++i) {
    const std::size_t want = (i % 3 == 0) ? 8192 : (i % 3 == 1 ? 17 : qp::FileStream::kBufferSize);
    const std::size_t n = in.Read(back.data() + at, want);
    // A read may return fewer bytes than wanted, so the position advances by n. A result of zero
    // would loop forever, hence ASSERT.
    ASSERT_GT(n, 0u);
    at += n;
  }
  EXPECT_EQ(back, data);
  std::uint8_t extra;
  EXPECT_EQ(in.Read(&extra, 1), 0u);
}

TEST(FileStream, ReadWriteInterleavedSeesOwnWrites) {
  TempDir dir;
  const auto path = dir.File("rw.bin");
  { std::ofstream(path, std::ios::binary) << std::string(1000, 'a'); }
  qp::FileStream s(path, qp::FileMode::ReadWrite);
  char c;
  s.SetPosition(10);
  ASSERT_EQ(s.Read(&c, 1), 1u);
  // The read moved the position to 11 and may have buffered the bytes that follow, so the write at
  // 10 must replace what a later read sees.
  s.SetPosition(10);
  s.Write("XYZ", 3);
  s.SetPosition(9);
  char got[5] = {};
  // Bytes 9 to 13 cover the three written ones and an old neighbour on each side.
  ASSERT_EQ(s.Read(got, 5), 5u);
  EXPECT_EQ(std::string(got, 5), "aXYZa");
  s.SetPosition(1000);
  s.Write("end", 3);
  EXPECT_EQ(s.Size(), 1003u);
  // The cut also drops the "end" just written at 1000. The size on disk after Close shows that no
  // pending write brought it back.
  s.SetSize(500);
  EXPECT_EQ(s.Size(), 500u);
  s.Close();
  EXPECT_EQ(fs::file_size(path), 500u);
}

TEST(FileStream, RefusesFileLockedByAnotherHolder) {
  TempDir dir;
  const auto path = dir.File("locked.bin");
  { std::ofstream(path) << "content"; }
  // A second open file description behaves like another process for flock.
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  try {
    // Create empties an existing file, so the lock must be obtained before any truncation; the 7
    // bytes of "content" are counted below.
    qp::FileStream s(path, qp::FileMode::Create);
    FAIL() << "opened a locked file";
  } catch (const qp::EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
  }
  ::close(fd);
  // The refused Create must not have emptied the file.
  EXPECT_EQ(fs::file_size(path), 7u);
  // Closing the descriptor released its lock, so the same path now opens.
  EXPECT_NO_THROW(qp::FileStream(path, qp::FileMode::Read));
}

TEST(FileStream, OpenErrorsNameTheFile) {
  TempDir dir;
  const auto missing = dir.File("missing.bin");
  try {
    qp::FileStream s(missing, qp::FileMode::Read);
    FAIL();
  } catch (const qp::EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + missing + "\". No such file or directory");
  }
}

TEST(FileStream, CreateNewRefusesExistingFileAndLinks) {
  TempDir dir;
  const auto path = dir.File("new.bin");
  { qp::FileStream s(path, qp::FileMode::CreateNew); }
  // Only the owner may read or write a newly created file. The mask leaves out the set-id and
  // sticky bits.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(qp::FileStream(path, qp::FileMode::CreateNew), qp::EFileError);
  const auto link = dir.File("link.bin");
  // The link points at a file that does not exist. An open that followed it would create
  // target.bin, which the last check rules out.
  fs::create_symlink(dir.File("target.bin"), link);
  EXPECT_THROW(qp::FileStream(link, qp::FileMode::CreateNew), qp::EFileError);
  EXPECT_FALSE(fs::exists(dir.File("target.bin")));
}
