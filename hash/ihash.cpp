/*
 * Supplies the shorter UpdateBytes overloads by checking the range and forwarding to the virtual
 * one.
 */
#include "hash/ihash.h"

namespace quillbox::hash {

void IHash::UpdateBytes(const std::vector<std::uint8_t>& data) {
  CheckRange(data.size(), 0, static_cast<std::int64_t>(data.size()));
  UpdateBytes(data, 0, static_cast<std::int32_t>(data.size()));
}

void IHash::UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index) {
  // Subtracting in 64 bits keeps an excessive index visible: size 10, index 12 gives -2.
  const std::int64_t length = static_cast<std::int64_t>(data.size()) - index;
  CheckRange(data.size(), index, length);
  UpdateBytes(data, index, static_cast<std::int32_t>(length));
}

}  // namespace quillbox::hash
