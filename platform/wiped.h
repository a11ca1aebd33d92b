// A secret held for one scope (key bytes, a password copy, derived text),
// kept out of swap while it lives (best effort, see memory_lock.h) and wiped
// when the scope is left on every path, an exception included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_lock.h"
#include "platform/secure_zero.h"

namespace quillbox::platform {

template <typename T>
struct Wiped {
  T value;

  Wiped() { Lock(); }
  explicit Wiped(T secret) : value(std::move(secret)) { Lock(); }
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() {
    secure_zero(value);
    UnlockMemory(locked_, lockedSize_);
  }

 private:
  // The storage as it was when the secret arrived (for a short string that is
  // inside this object). The range is remembered, so that a value that grows
  // later still unlocks what was locked.
  void Lock() {
    locked_ = value.data();
    lockedSize_ = value.capacity() * sizeof(*value.data());
    if (!LockMemory(locked_, lockedSize_)) lockedSize_ = 0;
  }

  const void* locked_ = nullptr;
  std::size_t lockedSize_ = 0;
};

using WipedBytes = Wiped<std::vector<std::uint8_t>>;
using WipedText = Wiped<std::string>;

}  // namespace quillbox::platform
