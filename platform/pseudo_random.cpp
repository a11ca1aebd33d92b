/*
 * Steps four 64-bit state words to give a stream of pseudo-random numbers. Both constructors fill
 * that state, one from the secure source and one from a seed that repeats the same sequence. Below
 * and FillBelow255 draw on Next alone, so each word they use moves the sequence on, and the
 * destructor wipes the state.
 */
#include "platform/pseudo_random.h"

#include "platform/secure_random.h"
#include "platform/secure_zero.h"

namespace quillbox::platform {
namespace {

std::uint64_t RotateLeft(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// SplitMix64 spreads one seed word over the whole state, so no state is all zero.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

PseudoRandom::PseudoRandom() {
  SecureRandomBytes(state_, sizeof state_);
  // An all-zero state would stay zero through the xors, shifts and rotation, and Next would return
  // 0 for ever.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

PseudoRandom::PseudoRandom(std::uint64_t seed) {
  for (auto& word : state_) word = SplitMix(seed);
}

PseudoRandom::~PseudoRandom() {
  secure_zero(state_, sizeof state_);
}

std::uint64_t PseudoRandom::Next() {
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

// The limit is a multiple of bound: for 10 it is 18446744073709551610, and the six values from
// there up are drawn again.
std::uint64_t PseudoRandom::Below(std::uint64_t bound) {
  // Rejects the top sliver of the range that a plain modulo would favour.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t x = Next();
  while (x >= limit) x = Next();
  return x % bound;
}

void PseudoRandom::FillBelow255(void* data, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(data);
  std::size_t filled = 0;
  while (filled < size) {
    std::uint64_t word = Next();
    for (int i = 0; i < 8 && filled < size; ++i, word >>= 8) {
      const auto byte = static_cast<std::uint8_t>(word);
      if (byte != 0xFF) out[filled++] = byte;  // rejection keeps 0..254 uniform
    }
  }
}

}  // namespace quillbox::platform
