#include "hash/hash_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/secure_zero.h"

namespace quillbox::hash {

THashBuffer::THashBuffer(std::int32_t length) : data_(static_cast<std::size_t>(length)) {}

THashBuffer::~THashBuffer() {
  platform::secure_zero(data_);
}

void THashBuffer::Reset() {
  platform::secure_zero(data_);
  position_ = 0;
}

std::size_t THashBuffer::Feed(const std::uint8_t*& data, std::size_t& length) {
  const std::size_t count = std::min(length, data_.size() - static_cast<std::size_t>(position_));
  if (count == 0) return 0;
  std::memcpy(data_.data() + position_, data, count);
  position_ += static_cast<std::int32_t>(count);
  data += count;
  length -= count;
  return count;
}

}  // namespace quillbox::hash
