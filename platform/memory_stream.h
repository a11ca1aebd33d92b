// A growable in-memory stream. Its bytes may be plaintext, so every buffer it
// lets go of (on growth, Clear or destruction) is wiped first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"

namespace quillbox::platform {

class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(const std::vector<std::uint8_t>& bytes);
  ~MemoryStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;
  // Raises EStreamError "Stream write error" when the write would end
  // beyond kMaxSize.
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override { return position_; }
  void SetPosition(std::uint64_t position) override { position_ = position; }
  std::uint64_t Size() const override { return size_; }
  void SetSize(std::uint64_t size) override;

  // Size and position 0; the old bytes are wiped.
  void Clear();
  // Makes room for `capacity` bytes, so that writes up to it neither move nor
  // wipe-and-copy the bytes; size, position and content stay as they are.
  void Reserve(std::uint64_t capacity);

  const std::uint8_t* Data() const { return data_.get(); }
  std::uint8_t* Data() { return data_.get(); }
  std::vector<std::uint8_t> Bytes() const;

  // The largest size a write may reach: 2^40 bytes, beyond any memory this
  // runs with (and the largest block the address sanitizer hands out).
  static constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 40;

 private:
  // Room for `size` bytes, growing by half again at least, so that a stream
  // written piece by piece is moved only a few times.
  void Grow(std::uint64_t size);
  void Release();

  std::unique_ptr<std::uint8_t[]> data_;
  std::uint64_t capacity_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace quillbox::platform
