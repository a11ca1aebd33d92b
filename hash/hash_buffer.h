// THashBuffer: the partial block a block hash holds between updates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillbox::hash {

class THashBuffer {
 public:
  explicit THashBuffer(std::int32_t length);
  THashBuffer(const THashBuffer&) = default;
  THashBuffer& operator=(const THashBuffer&) = default;
  ~THashBuffer();

  bool IsEmpty() const { return position_ == 0; }
  bool IsFull() const { return position_ == static_cast<std::int32_t>(data_.size()); }
  std::int32_t Position() const { return position_; }
  std::int32_t Length() const { return static_cast<std::int32_t>(data_.size()); }
  const std::uint8_t* Data() const { return data_.data(); }

  // Empties the buffer and zero-fills its bytes.
  void Reset();
  // Marks a full buffer as consumed; its bytes stay until overwritten or Reset.
  void Consume() { position_ = 0; }
  // Copies as many bytes as fit from `data` (advancing it and shrinking
  // `length`); returns the number copied.
  std::size_t Feed(const std::uint8_t*& data, std::size_t& length);

 private:
  std::vector<std::uint8_t> data_;
  std::int32_t position_ = 0;
};

}  // namespace quillbox::hash
