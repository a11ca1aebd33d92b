// Streams that let a helper thread read ahead of, or write behind, the
// thread that enciphers, so that a large file's reading, ciphering and
// writing overlap instead of taking turns.
//
// Each holds eight buffers of 256 KiB (memory stays flat whatever the
// file's size) and serves the caller's small reads and writes (the
// cipher's 8192-byte chunks) from them with a copy. Below kOverlapThreshold
// bytes they start no thread and pass everything straight on: a small file
// would pay more for the thread and the buffers than the overlap gives back.
//
// A failure on the helper thread comes out on the caller's thread as the
// very exception it was (an ETargetError stays one, a file's read error
// stays an EFileError), at the caller's next call or at the end. The helper
// thread never outlives the stream: the destructor stops and joins it on
// every way out, and wipes the buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "cipher/cipher.h"
#include "containers/core/executor.h"
#include "platform/stream.h"

namespace quillbox::containers {

// From this many bytes on, a stream gets its helper thread. Measured on a
// busy two-core machine: a file of 2 or 4 MiB took 5 to 20 ms longer with
// the helpers than without, one of 8 or 16 MiB about the same.
inline constexpr std::uint64_t kOverlapThreshold = 8 << 20;

class Handover;
struct HandoverSlot;

// Reads `count` bytes of `source`, from its position, on a helper thread
// ahead of the caller, who reads them in order through this stream. Reads
// beyond `count` bytes find the end. `source` must not be used otherwise
// while this stream lives.
class ReadAheadStream final : public platform::Stream {
 public:
  ReadAheadStream(platform::Stream& source, std::uint64_t count);
  ~ReadAheadStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override;
  void SetPosition(std::uint64_t position) override;
  std::uint64_t Size() const override;
  void SetSize(std::uint64_t size) override;

  bool Overlapped() const { return handover_ != nullptr; }
  // The next `count` bytes where they lie, read as Read would, for a caller
  // that works on them in place; valid until the next call. Empty, with
  // nothing read, when the stream has no thread or the bytes do not lie in
  // one piece (the caller then reads them).
  std::span<const std::uint8_t> Borrow(std::size_t count);

 private:
  void Run(std::uint64_t count);
  // Makes current_ a buffer with bytes left to read, if there is one.
  bool Unread();

  platform::Stream& source_;
  std::uint64_t left_;                  // what the caller may still read, without a thread
  std::unique_ptr<Handover> handover_;  // none below the threshold
  Task reader_;
  std::uint64_t position_ = 0;
  HandoverSlot* current_ = nullptr;  // the buffer being read from
  std::size_t offset_ = 0;           // how much of it has been read
};

// Collects the caller's writes and writes them to `destination` on a helper
// thread, the previous buffer while the caller fills the next. `count` is
// how much is about to be written; it decides whether a thread pays. Finish()
// waits until everything is written (and raises what the writing raised);
// without it, as on an exception, what was not yet written is dropped.
// `destination` must not be used otherwise until Finish() returns.
class WriteBehindStream final : public platform::Stream {
 public:
  WriteBehindStream(platform::Stream& destination, std::uint64_t count);
  ~WriteBehindStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override;
  void SetPosition(std::uint64_t position) override;
  std::uint64_t Size() const override;
  void SetSize(std::uint64_t size) override;

  // Writes out what is left and waits for it; from then on writes pass
  // straight through.
  void Finish();
  bool Overlapped() const { return handover_ != nullptr; }
  // Room for the next `count` bytes in place, for a caller that puts them
  // there itself; Commit(count) then writes them. Empty when the stream has
  // no thread or the room is not in one piece (the caller then writes).
  std::span<std::uint8_t> Room(std::size_t count);
  void Commit(std::size_t count);

 private:
  void Run();
  // Makes current_ a buffer with room left, unless the writing stopped.
  bool Unfilled();

  platform::Stream& destination_;
  std::unique_ptr<Handover> handover_;  // none below the threshold and after Finish()
  Task writer_;
  std::uint64_t position_ = 0;
  HandoverSlot* current_ = nullptr;  // the buffer being filled
};

// Enciphers `count` bytes of `from` into `to` exactly as
// cipher.EncipherStream would (the same chunks, the same result, the same
// count back), but from the buffer read ahead straight into the buffer
// written behind: the caller's thread only ciphers, where the stream loop
// copies every byte in and out once more. `written` hears of every chunk
// written.
std::uint32_t EncipherOverlapped(cipher::TCipher& cipher, ReadAheadStream& from,
                                 WriteBehindStream& to, std::uint32_t count,
                                 const std::function<void(std::size_t)>& written);

// Copies `count` bytes of `from` into `to` as ReadBuffer and Write would (a
// source that ends early raises the same error), from the buffer read ahead
// straight into the buffer written behind: one copy where the plain way
// makes two. `written` hears of every piece written.
void CopyOverlapped(ReadAheadStream& from, WriteBehindStream& to, std::uint64_t count,
                    const std::function<void(std::size_t)>& written);

}  // namespace quillbox::containers
