// A secret held for one scope (key bytes, a password copy, derived text),
// wiped when the scope is left on every path, an exception included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/secure_zero.h"

namespace quillbox::platform {

template <typename T>
struct Wiped {
  T value;

  Wiped() = default;
  explicit Wiped(T secret) : value(std::move(secret)) {}
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() { secure_zero(value); }
};

using WipedBytes = Wiped<std::vector<std::uint8_t>>;
using WipedText = Wiped<std::string>;

}  // namespace quillbox::platform
