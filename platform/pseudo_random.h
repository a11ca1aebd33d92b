// A fast general-purpose generator (xoshiro256**, seeded from the secure
// source) for data that need to look random but need not be secret: wipe
// patterns and throw-away file names. Not for keys, salts or nonces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillbox::platform {

class PseudoRandom {
 public:
  PseudoRandom();  // seeded from SecureRandomBytes
  explicit PseudoRandom(std::uint64_t seed);
  ~PseudoRandom();
  PseudoRandom(const PseudoRandom&) = delete;
  PseudoRandom& operator=(const PseudoRandom&) = delete;

  std::uint64_t Next();
  // Uniform in [0, bound), without modulo bias; bound > 0.
  std::uint64_t Below(std::uint64_t bound);
  // Fills `size` bytes, each uniform in 0..254 (the value 255 never occurs).
  void FillBelow255(void* data, std::size_t size);

 private:
  std::uint64_t state_[4];
};

}  // namespace quillbox::platform
