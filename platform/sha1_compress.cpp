/*
 * Folds one 64-byte block into a five-word SHA-1 state in plain C++. Sha1CompressBlock expands the
 * block into the 80 words of w, runs the rounds on local copies of the state, and adds the result
 * back to the state. The round macros rely on locals named a to e and w where they are expanded.
 */
#include <cstring>

#include "platform/sha_portable.h"

namespace quillbox::platform {
namespace {

inline std::uint32_t Rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

// FIPS 180-4, 4.1.1 and 4.2.1: Ch, Parity and Maj with their constants.
inline std::uint32_t F0(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  // Picks the bit of c where b has a 1 and the bit of d where it has a 0, without a branch.
  return d ^ (b & (c ^ d));
}
inline std::uint32_t F1(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return b ^ c ^ d;
}
inline std::uint32_t F2(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return (b & c) | (d & (b | c));
}
constexpr std::uint32_t kK0 = 0x5a827999;
constexpr std::uint32_t kK1 = 0x6ed9eba1;
constexpr std::uint32_t kK2 = 0x8f1bbcdc;
constexpr std::uint32_t kK3 = 0xca62c1d6;

// One round; the five working variables rotate by renaming, so only b (which
// becomes ROTL30) and e (which becomes the new a) change.
#define QB_SHA1_ROUND(a, b, c, d, e, f, k, i) \
  do {                                        \
    e += Rotl(a, 5) + f(b, c, d) + k + w[i];  \
    b = Rotl(b, 30);                          \
  } while (0)

// Each round passes the names one place further on, so after five rounds every name is back in its
// own role and the next group can start in the same order.
#define QB_SHA1_ROUND5(f, k, i)              \
  QB_SHA1_ROUND(a, b, c, d, e, f, k, i + 0); \
  QB_SHA1_ROUND(e, a, b, c, d, f, k, i + 1); \
  QB_SHA1_ROUND(d, e, a, b, c, f, k, i + 2); \
  QB_SHA1_ROUND(c, d, e, a, b, f, k, i + 3); \
  QB_SHA1_ROUND(b, c, d, e, a, f, k, i + 4)

#define QB_SHA1_ROUND20(f, k, i) \
  QB_SHA1_ROUND5(f, k, i);       \
  QB_SHA1_ROUND5(f, k, i + 5);   \
  QB_SHA1_ROUND5(f, k, i + 10);  \
  QB_SHA1_ROUND5(f, k, i + 15)

}  // namespace

void Sha1CompressBlock(std::uint32_t* state, const std::uint8_t* block, std::uint32_t* w) {
  for (int t = 0; t < 16; ++t) w[t] = LoadBe32(block + 4 * t);
  // The first derived word, w[16], mixes w[13], w[8], w[2] and w[0], so the words must be filled
  // in rising order.
  for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  QB_SHA1_ROUND20(F0, kK0, 0);
  QB_SHA1_ROUND20(F1, kK1, 20);
  QB_SHA1_ROUND20(F2, kK2, 40);
  QB_SHA1_ROUND20(F1, kK3, 60);
  const std::uint32_t working[5] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) state[i] += working[i];
}

#undef QB_SHA1_ROUND20
#undef QB_SHA1_ROUND5
#undef QB_SHA1_ROUND

}  // namespace quillbox::platform
