#include "containers/files/overlapped_streams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>

#include "containers/core/mutex.h"
#include "containers/core/thread_annotations.h"
#include "platform/wiped.h"
#include "platform/wiped_block.h"

namespace quillbox::containers {
namespace {

// Large enough that a handover costs nothing next to the bytes it passes
// and every read or write of the file is one system call that bypasses the
// file stream's own buffer. Measured on 1 GiB against four of 2 MiB: about
// a quarter less system time, a little more spent copying on the calling
// thread (each side pays for fetching what the other core has just
// touched), no difference in time that the machine's load let show. Eight,
// so that one thread's hiccup does not stall the other at once.
constexpr std::size_t kSlotSize = 256 << 10;
constexpr std::size_t kSlots = 8;

[[noreturn]] void Misuse(const char* what) {
  throw std::logic_error(std::string(what) +
                         " is not supported while another thread holds the file");
}

}  // namespace

struct HandoverSlot {
  std::uint8_t* bytes = nullptr;
  std::size_t length = 0;
};

// The buffers that pass between the thread that fills them and the thread
// that empties them, one of which is the caller's. Either side may end: the
// filling side when it has no more (End), the emptying side when it gives
// up (Stop); a failure on either side travels with its end.
class Handover {
 public:
  // One allocation for all the buffers: one mapping to make and to undo.
  // Every slot may carry file data: all of it is wiped at the end.
  Handover() : memory_(kSlots * kSlotSize) {
    memory_.Used(memory_.Size());
    for (std::size_t i = 0; i < kSlots; ++i) {
      slots_[i].bytes = memory_.Data() + i * kSlotSize;
      empty_.push_back(&slots_[i]);
    }
  }
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;

  // The filling side's next buffer; none once the emptying side has stopped.
  HandoverSlot* TakeEmpty() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    while (empty_.empty() && !stopped_) lock.Wait(changed_);
    if (stopped_) return nullptr;
    HandoverSlot* slot = empty_.front();
    empty_.pop_front();
    return slot;
  }
  void PutFull(HandoverSlot* slot) EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      full_.push_back(slot);
    }
    changed_.notify_all();
  }

  // The emptying side's next buffer; none once the filling side has ended
  // and nothing is left, or once this side has stopped.
  HandoverSlot* TakeFull() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    while (full_.empty() && !ended_ && !stopped_) lock.Wait(changed_);
    if (full_.empty() || stopped_) return nullptr;
    HandoverSlot* slot = full_.front();
    full_.pop_front();
    return slot;
  }
  void PutEmpty(HandoverSlot* slot) EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      empty_.push_back(slot);
    }
    changed_.notify_all();
  }

  void End(std::exception_ptr error) EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      ended_ = true;
      Keep(std::move(error));
    }
    changed_.notify_all();
  }
  void Stop(std::exception_ptr error) EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      stopped_ = true;
      Keep(std::move(error));
    }
    changed_.notify_all();
  }

  // Whether either side failed: cheap enough to ask on every call.
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  std::exception_ptr Error() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return error_;
  }

 private:
  // The first failure is the one that travels.
  void Keep(std::exception_ptr error) REQUIRES(mutex_) {
    if (!error || error_) return;
    error_ = std::move(error);
    failed_.store(true, std::memory_order_release);
  }

  platform::WipedBlock memory_;
  std::array<HandoverSlot, kSlots> slots_;
  Mutex mutex_;
  std::condition_variable changed_;
  std::deque<HandoverSlot*> empty_ GUARDED_BY(mutex_);
  std::deque<HandoverSlot*> full_ GUARDED_BY(mutex_);
  bool ended_ GUARDED_BY(mutex_) = false;
  bool stopped_ GUARDED_BY(mutex_) = false;
  std::exception_ptr error_ GUARDED_BY(mutex_);
  std::atomic<bool> failed_{false};
};

ReadAheadStream::ReadAheadStream(platform::Stream& source, std::uint64_t count)
    : source_(source), left_(count) {
  if (count < kOverlapThreshold) return;
  position_ = source.Position();
  handover_ = std::make_unique<Handover>();
  reader_ = StartTask("read ahead", [this, count] { Run(count); });
  // No thread to be had: the caller reads for itself.
  if (!reader_.Pending()) handover_.reset();
}

ReadAheadStream::~ReadAheadStream() {
  if (!handover_) return;
  handover_->Stop(nullptr);
  reader_.JoinQuietly();  // Run lets nothing out
}

void ReadAheadStream::Run(std::uint64_t count) {
  try {
    while (count > 0) {
      HandoverSlot* slot = handover_->TakeEmpty();
      if (!slot) return;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kSlotSize));
      const std::size_t got = source_.Read(slot->bytes, want);
      slot->length = got;
      handover_->PutFull(slot);
      count -= got;
      if (got < want) break;  // the end of the source
    }
    handover_->End(nullptr);
  } catch (...) {
    handover_->End(std::current_exception());
  }
}

std::size_t ReadAheadStream::Read(void* buffer, std::size_t count) {
  if (!handover_) {
    const std::size_t got =
        source_.Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(count, left_)));
    left_ -= got;
    return got;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    if (!Unread()) {
      if (const std::exception_ptr error = handover_->Error()) std::rethrow_exception(error);
      break;
    }
    const std::size_t n = std::min(count - done, current_->length - offset_);
    std::memcpy(out + done, current_->bytes + offset_, n);
    done += n;
    offset_ += n;
  }
  position_ += done;
  return done;
}

bool ReadAheadStream::Unread() {
  if (current_ && offset_ == current_->length) {
    handover_->PutEmpty(current_);
    current_ = nullptr;
  }
  if (!current_) {
    current_ = handover_->TakeFull();
    offset_ = 0;
  }
  return current_ != nullptr;
}

std::span<const std::uint8_t> ReadAheadStream::Borrow(std::size_t count) {
  // At the end, or after a failure, Read says which.
  if (!handover_ || count == 0 || !Unread()) return {};
  if (current_->length - offset_ < count) return {};
  const std::span<const std::uint8_t> bytes(current_->bytes + offset_, count);
  offset_ += count;
  position_ += count;
  return bytes;
}

void ReadAheadStream::Write(const void* buffer, std::size_t count) {
  if (handover_) Misuse("Writing");
  source_.Write(buffer, count);
}

std::uint64_t ReadAheadStream::Position() const {
  return handover_ ? position_ : source_.Position();
}

void ReadAheadStream::SetPosition(std::uint64_t position) {
  if (handover_) Misuse("Moving");
  source_.SetPosition(position);
}

std::uint64_t ReadAheadStream::Size() const {
  if (handover_) Misuse("Asking the size");
  return source_.Size();
}

void ReadAheadStream::SetSize(std::uint64_t size) {
  if (handover_) Misuse("Changing the size");
  source_.SetSize(size);
}

WriteBehindStream::WriteBehindStream(platform::Stream& destination, std::uint64_t count)
    : destination_(destination) {
  if (count < kOverlapThreshold) return;
  position_ = destination.Position();
  handover_ = std::make_unique<Handover>();
  writer_ = StartTask("write behind", [this] { Run(); });
  // No thread to be had: the caller writes for itself.
  if (!writer_.Pending()) handover_.reset();
}

WriteBehindStream::~WriteBehindStream() {
  if (!handover_) return;
  handover_->Stop(nullptr);
  writer_.JoinQuietly();  // Run lets nothing out
}

void WriteBehindStream::Run() {
  try {
    while (HandoverSlot* slot = handover_->TakeFull()) {
      destination_.Write(slot->bytes, slot->length);
      handover_->PutEmpty(slot);
    }
  } catch (...) {
    handover_->Stop(std::current_exception());
  }
}

void WriteBehindStream::Write(const void* buffer, std::size_t count) {
  if (!handover_) {
    destination_.Write(buffer, count);
    return;
  }
  const auto raise = [&] {
    if (const std::exception_ptr error = handover_->Error()) std::rethrow_exception(error);
    Misuse("Writing after a stop");
  };
  if (handover_->Failed()) raise();
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    if (!Unfilled()) raise();
    const std::size_t n = std::min(count - done, kSlotSize - current_->length);
    std::memcpy(current_->bytes + current_->length, in + done, n);
    Commit(n);
    done += n;
  }
}

bool WriteBehindStream::Unfilled() {
  if (!current_) {
    current_ = handover_->TakeEmpty();
    if (current_) current_->length = 0;
  }
  return current_ != nullptr;
}

std::span<std::uint8_t> WriteBehindStream::Room(std::size_t count) {
  // Stopped, or failed: Write says why.
  if (!handover_ || handover_->Failed() || count == 0 || !Unfilled()) return {};
  if (kSlotSize - current_->length < count) return {};
  return {current_->bytes + current_->length, count};
}

void WriteBehindStream::Commit(std::size_t count) {
  current_->length += count;
  position_ += count;
  if (current_->length == kSlotSize) {
    handover_->PutFull(current_);
    current_ = nullptr;
  }
}

void WriteBehindStream::Finish() {
  if (!handover_) return;
  if (current_) {
    if (current_->length > 0) {
      handover_->PutFull(current_);
    } else {
      handover_->PutEmpty(current_);
    }
    current_ = nullptr;
  }
  handover_->End(nullptr);
  writer_.Join();
  const std::exception_ptr error = handover_->Error();
  handover_.reset();
  if (error) std::rethrow_exception(error);
}

std::size_t WriteBehindStream::Read(void* buffer, std::size_t count) {
  if (handover_) Misuse("Reading");
  return destination_.Read(buffer, count);
}

std::uint64_t WriteBehindStream::Position() const {
  return handover_ ? position_ : destination_.Position();
}

void WriteBehindStream::SetPosition(std::uint64_t position) {
  if (handover_) Misuse("Moving");
  destination_.SetPosition(position);
}

std::uint64_t WriteBehindStream::Size() const {
  if (handover_) Misuse("Asking the size");
  return destination_.Size();
}

void WriteBehindStream::SetSize(std::uint64_t size) {
  if (handover_) Misuse("Changing the size");
  destination_.SetSize(size);
}

std::uint32_t EncipherOverlapped(cipher::TCipher& cipher, ReadAheadStream& from,
                                 WriteBehindStream& to, std::uint32_t count,
                                 const std::function<void(std::size_t)>& written) {
  constexpr std::uint32_t kChunk = cipher::TCipher::kStreamChunk;
  // Plain bytes pass through it only where a chunk goes the loop's way.
  platform::WipedBytes spareBytes{std::vector<std::uint8_t>(kChunk)};
  auto& spare = spareBytes.value;
  std::uint32_t total = 0;
  const auto chunk = [&](std::uint32_t want) {
    auto in = from.Borrow(want);
    auto out = to.Room(want);
    if (in.size() == want && out.size() == want) {
      cipher.EncipherBuffer(in.data(), out.data(), want);
      to.Commit(want);
      total += want;
      written(want);
      return;
    }
    // Where a piece does not lie in one buffer (a short read near the end, a
    // failure on the other side), the chunk goes the stream loop's way.
    std::size_t got = in.size();
    if (got == want) {
      std::memcpy(spare.data(), in.data(), got);
    } else {
      got = from.Read(spare.data(), want);
    }
    total += static_cast<std::uint32_t>(got);
    cipher.EncipherBuffer(spare.data(), spare.data(), static_cast<std::uint32_t>(got));
    to.Write(spare.data(), got);
    written(got);
  };
  for (std::uint32_t i = 0; i < count / kChunk; ++i) chunk(kChunk);
  if (count % kChunk != 0) chunk(count % kChunk);
  return total;
}

void CopyOverlapped(ReadAheadStream& from, WriteBehindStream& to, std::uint64_t count,
                    const std::function<void(std::size_t)>& written) {
  // A divisor of the buffers' size, so that the pieces lie in one buffer on
  // both sides.
  constexpr std::size_t kPiece = 64 << 10;
  static_assert(kSlotSize % kPiece == 0);
  std::unique_ptr<std::uint8_t[]> spare;
  while (count > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kPiece));
    const auto in = from.Borrow(n);
    const auto out = to.Room(n);
    if (in.size() == n && out.size() == n) {
      std::memcpy(out.data(), in.data(), n);
      to.Commit(n);
    } else if (in.size() == n) {
      to.Write(in.data(), n);
    } else {
      if (!spare) spare = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
      from.ReadBuffer(spare.get(), n);
      to.Write(spare.get(), n);
    }
    written(n);
    count -= n;
  }
}

}  // namespace quillbox::containers
