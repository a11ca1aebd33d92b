// ReadAheadStream and WriteBehindStream: every byte in order whatever the
// pieces, a failure on the helper thread raised on the caller's as what it
// was, and no helper thread left behind on any way out.
#include "containers/files/overlapped_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "cipher/rijndael.h"
#include "cipher/sha256_component.h"
#include "containers/files/output_file.h"
#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "test_support.h"

namespace qc = quillbox::containers;
namespace qp = quillbox::platform;
using namespace quillbox::containers::testing;

namespace {

// Memory that raises `failure` on its `failAt`-th read or write (from 1; 0
// never fails).
class FailingStream final : public qp::Stream {
 public:
  FailingStream(const Bytes& bytes, int failAt, std::function<void()> failure)
      : memory_(bytes), failAt_(failAt), failure_(std::move(failure)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    Count();
    return memory_.Read(buffer, count);
  }
  void Write(const void* buffer, std::size_t count) override {
    Count();
    memory_.Write(buffer, count);
  }
  std::uint64_t Position() const override { return memory_.Position(); }
  void SetPosition(std::uint64_t position) override { memory_.SetPosition(position); }
  std::uint64_t Size() const override { return memory_.Size(); }
  void SetSize(std::uint64_t size) override { memory_.SetSize(size); }
  Bytes Written() const { return memory_.Bytes(); }

 private:
  void Count() {
    if (++calls_ == failAt_) failure_();
  }
  qp::MemoryStream memory_;
  int calls_ = 0;
  int failAt_;
  std::function<void()> failure_;
};

const std::function<void()> kNoFailure = [] {};

// Copies through both streams in pieces of `piece` bytes until the reading
// side finds its end.
void CopyThrough(qc::ReadAheadStream& in, qc::WriteBehindStream& out, std::size_t piece) {
  Bytes buffer(piece);
  while (const std::size_t n = in.Read(buffer.data(), piece)) out.Write(buffer.data(), n);
  out.Finish();
}

}  // namespace

TEST(OverlappedStreams, PassEveryByteInOrderWhateverThePieces) {
  const std::uint64_t threshold = qc::kOverlapThreshold;
  const std::size_t threads = ThreadCount();
  for (const std::uint64_t size : {threshold - 1, threshold, std::uint64_t{(9 << 20) + 5}}) {
    for (const std::size_t piece : {std::size_t{8192}, std::size_t{1000003}}) {
      SCOPED_TRACE(std::to_string(size) + " bytes in pieces of " + std::to_string(piece));
      // Bytes beyond `size` are not the stream's to read.
      const Bytes bytes = RandomBytes(static_cast<std::size_t>(size) + 100, 1);
      FailingStream source(bytes, 0, kNoFailure);
      FailingStream destination({}, 0, kNoFailure);
      {
        qc::ReadAheadStream in(source, size);
        qc::WriteBehindStream out(destination, size);
        EXPECT_EQ(in.Overlapped(), size >= threshold);
        EXPECT_EQ(out.Overlapped(), size >= threshold);
        CopyThrough(in, out, piece);
        EXPECT_EQ(in.Position(), size);
        EXPECT_EQ(out.Position(), size);
      }
      EXPECT_EQ(destination.Written(), Bytes(bytes.begin(), bytes.end() - 100));
      EXPECT_EQ(ThreadCount(), threads);
    }
  }
}

TEST(OverlappedStreams, AFailureOnTheHelperThreadIsRaisedOnTheCallersAsWhatItWas) {
  const std::uint64_t size = (9 << 20) + 5;
  const Bytes bytes = RandomBytes(static_cast<std::size_t>(size), 2);
  const std::size_t threads = ThreadCount();
  const auto readError = [] {
    throw qp::EFileError(qp::DescribeFailure("Cannot read file", "plain.dat", EIO), "plain.dat",
                         EIO);
  };
  const auto fullDisk = [] {
    throw qc::ETargetError(qp::DescribeFailure("Cannot write file", "plain.sec", ENOSPC),
                           "plain.sec", ENOSPC);
  };
  for (const int failAt : {1, 3}) {
    SCOPED_TRACE("failing call " + std::to_string(failAt));
    {
      // A read error stays a file's error, not the target's.
      FailingStream source(bytes, failAt, readError);
      FailingStream destination({}, 0, kNoFailure);
      qc::ReadAheadStream in(source, size);
      qc::WriteBehindStream out(destination, size);
      try {
        CopyThrough(in, out, 8192);
        ADD_FAILURE() << "no error";
      } catch (const qc::ETargetError&) {
        ADD_FAILURE() << "a read error turned into the target's";
      } catch (const qp::EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file \"plain.dat\". Input/output error");
        EXPECT_EQ(e.ErrorNumber(), EIO);
      }
    }
    EXPECT_EQ(ThreadCount(), threads);
    {
      FailingStream source(bytes, 0, kNoFailure);
      FailingStream destination({}, failAt, fullDisk);
      qc::ReadAheadStream in(source, size);
      qc::WriteBehindStream out(destination, size);
      try {
        CopyThrough(in, out, 8192);
        ADD_FAILURE() << "no error";
      } catch (const qc::ETargetError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"plain.sec\". No space left on device");
        EXPECT_EQ(e.ErrorNumber(), ENOSPC);
      }
    }
    EXPECT_EQ(ThreadCount(), threads);
  }
}

TEST(OverlappedStreams, LeavingMidFileStopsTheHelperThreads) {
  // As when the cipher raises, or the file turns out to have changed: the
  // helpers may be waiting for room or holding unwritten buffers.
  const std::uint64_t size = (9 << 20) + 5;
  const Bytes bytes = RandomBytes(static_cast<std::size_t>(size), 3);
  const std::size_t threads = ThreadCount();
  FailingStream source(bytes, 0, kNoFailure);
  FailingStream destination({}, 0, kNoFailure);
  {
    qc::ReadAheadStream in(source, size);
    qc::WriteBehindStream out(destination, size);
    Bytes buffer(8192);
    for (int i = 0; i < 700; ++i) {
      ASSERT_EQ(in.Read(buffer.data(), buffer.size()), buffer.size());
      out.Write(buffer.data(), buffer.size());
    }
    EXPECT_THROW(in.SetPosition(0), std::logic_error);
  }
  EXPECT_EQ(ThreadCount(), threads);
  // What was written is a beginning of what was given, nothing else.
  const Bytes written = destination.Written();
  EXPECT_LE(written.size(), 700u * 8192u);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), bytes.begin()));
}

namespace {

void Key(quillbox::cipher::TRijndael& cipher) {
  cipher.KeyFromText("a key for the test", quillbox::cipher::TSha256Component::Class());
}

}  // namespace

// Enciphering from the read-ahead buffers straight into the write-behind
// ones gives what the cipher's own stream loop gives, byte for byte and
// count for count, also where the source ends before the count (a file cut
// short meanwhile) and the last pieces go the loop's way.
TEST(OverlappedStreams, EncipheringInPlaceMatchesTheStreamLoop) {
  struct Case {
    std::size_t count, sourceSize;
  };
  const std::size_t big = qc::kOverlapThreshold;
  for (const auto& c : {Case{big + (1 << 20) + 8203, big + (1 << 20) + 8203},
                        Case{big + 1, big + 1}, Case{big + 65536, big + 60000}}) {
    SCOPED_TRACE(c.count);
    const Bytes plain = RandomBytes(c.sourceSize, 7);
    quillbox::cipher::TRijndael expectedCipher, actualCipher;
    Key(expectedCipher);
    Key(actualCipher);
    qp::MemoryStream source(plain), expected;
    const auto expectedCount =
        expectedCipher.EncipherStream(source, expected, static_cast<std::uint32_t>(c.count));

    qp::MemoryStream copyOfPlain(plain), actual;
    std::size_t told = 0;
    std::uint32_t actualCount = 0;
    {
      qc::ReadAheadStream in(copyOfPlain, c.count);
      qc::WriteBehindStream out(actual, c.count);
      ASSERT_TRUE(in.Overlapped() && out.Overlapped());
      actualCount =
          qc::EncipherOverlapped(actualCipher, in, out, static_cast<std::uint32_t>(c.count),
                                 [&](std::size_t n) { told += n; });
      out.Finish();
    }
    EXPECT_EQ(actualCount, expectedCount);
    EXPECT_TRUE(actual.Bytes() == expected.Bytes());
    EXPECT_EQ(told, actual.Bytes().size());
  }
}

// Copying between the two buffers passes every byte, and a source that ends
// early raises as reading it whole would.
TEST(OverlappedStreams, CopyingBetweenTheBuffersPassesEveryByte) {
  const std::size_t count = qc::kOverlapThreshold + 70'001;
  const Bytes bytes = RandomBytes(count, 9);
  qp::MemoryStream source(bytes), copy;
  {
    qc::ReadAheadStream in(source, count);
    qc::WriteBehindStream out(copy, count);
    std::size_t told = 0;
    qc::CopyOverlapped(in, out, count, [&](std::size_t n) { told += n; });
    out.Finish();
    EXPECT_EQ(told, count);
  }
  EXPECT_TRUE(copy.Bytes() == bytes);

  qp::MemoryStream shorter(Bytes(bytes.begin(), bytes.end() - 10)), partial;
  qc::ReadAheadStream in(shorter, count);
  qc::WriteBehindStream out(partial, count);
  EXPECT_THROW(qc::CopyOverlapped(in, out, count, [](std::size_t) {}), qp::EStreamError);
}
