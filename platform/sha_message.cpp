#include "platform/sha_message.h"

#include <cstring>

namespace quillbox::platform {

std::size_t ShaPadding(std::uint64_t messageBytes, std::uint8_t (&pad)[kShaMaxPadding]) {
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kLengthField = 8;
  const std::size_t used = static_cast<std::size_t>(messageBytes % kBlock);
  // The marker byte and the length field must both fit behind the message.
  const std::size_t zeros = (2 * kBlock - used - 1 - kLengthField) % kBlock;
  const std::size_t size = 1 + zeros + kLengthField;
  std::memset(pad, 0, size);
  pad[0] = 0x80;
  const std::uint64_t bits = messageBytes * 8;  // modulo 2^64, as the standard says
  for (std::size_t i = 0; i < kLengthField; ++i) {
    pad[size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return size;
}

}  // namespace quillbox::platform
