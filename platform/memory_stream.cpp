#include "platform/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/secure_zero.h"

namespace quillbox::platform {

MemoryStream::MemoryStream(const std::vector<std::uint8_t>& bytes) {
  Write(bytes.data(), bytes.size());
  position_ = 0;
}

MemoryStream::~MemoryStream() {
  Release();
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
  if (position_ >= size_ || count == 0) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position_));
  std::memcpy(buffer, data_.get() + position_, n);
  position_ += n;
  return n;
}

void MemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // A position may lie past the end (the gap reads as zeros), but not so far
  // that the end wraps around or no allocation could reach it: a position
  // computed as Size() - n on a short stream would otherwise ask for a
  // zero-filled gap of nearly 2^64 bytes.
  if (position_ > kMaxSize || count > kMaxSize - position_) {
    throw EStreamError(kStreamWriteError);
  }
  const std::uint64_t end = position_ + count;
  if (end > size_) {
    Grow(end);
    // Only a gap before the written bytes needs zeros; they cover the rest.
    if (position_ > size_) {
      std::memset(data_.get() + size_, 0, static_cast<std::size_t>(position_ - size_));
    }
    size_ = end;
  }
  std::memcpy(data_.get() + position_, buffer, count);
  position_ = end;
}

void MemoryStream::SetSize(std::uint64_t size) {
  Grow(size);
  if (size > size_) {
    std::memset(data_.get() + size_, 0, static_cast<std::size_t>(size - size_));
  } else if (size < size_) {
    secure_zero(data_.get() + size, static_cast<std::size_t>(size_ - size));
  }
  size_ = size;
}

void MemoryStream::Clear() {
  Release();
  position_ = 0;
}

std::vector<std::uint8_t> MemoryStream::Bytes() const {
  return std::vector<std::uint8_t>(data_.get(), data_.get() + size_);
}

void MemoryStream::Grow(std::uint64_t size) {
  if (size > capacity_) Reserve(std::max<std::uint64_t>(size, capacity_ + capacity_ / 2));
}

void MemoryStream::Reserve(std::uint64_t capacity) {
  if (capacity <= capacity_) return;
  if (capacity > SIZE_MAX) throw std::bad_alloc();
  // Left unset: the bytes beyond the size are zeroed when the size reaches
  // them (SetSize, or a write past the end), and never read before.
  auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
  const std::uint64_t kept = size_;
  if (kept > 0) std::memcpy(grown.get(), data_.get(), static_cast<std::size_t>(kept));
  Release();
  data_ = std::move(grown);
  capacity_ = capacity;
  size_ = kept;
}

void MemoryStream::Release() {
  if (data_) secure_zero(data_.get(), static_cast<std::size_t>(capacity_));
  data_.reset();
  capacity_ = 0;
  size_ = 0;
}

}  // namespace quillbox::platform
