// A byte array that is wiped when it goes out of scope, on every path,
// including an exception thrown while it is in use.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/secure_zero.h"

namespace quillbox::hash {

struct WipedBytes {
  std::vector<std::uint8_t> bytes;

  WipedBytes() = default;
  explicit WipedBytes(std::vector<std::uint8_t> value) : bytes(std::move(value)) {}
  WipedBytes(const WipedBytes&) = delete;
  WipedBytes& operator=(const WipedBytes&) = delete;
  ~WipedBytes() { platform::secure_zero(bytes); }
};

}  // namespace quillbox::hash
