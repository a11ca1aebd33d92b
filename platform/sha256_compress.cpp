/*
 * Folds one 64-byte block into an eight-word SHA-256 state, and defines the table of round
 * constants. Sha256CompressBlock fills the 64 schedule words in w from the block, runs eight
 * groups of eight rounds on local copies of the state, and adds these to the old state words. The
 * caller provides w, and the schedule is still in it on return.
 */
#include <cstring>

#include "platform/sha256_constants.h"
#include "platform/sha_portable.h"

namespace quillbox::platform {

// FIPS 180-4, 4.2.2.
alignas(16) const std::uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

namespace {

constexpr const std::uint32_t* kK = kSha256K;

inline std::uint32_t Rotr(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// Copying with memcpy lets p have any alignment, and the swap turns a big-endian message word into
// a host value on a little-endian processor: bytes 00 00 01 02 give 0x00000102.
inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

inline std::uint32_t BigSigma0(std::uint32_t x) {
  return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22);
}
inline std::uint32_t BigSigma1(std::uint32_t x) {
  return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25);
}
inline std::uint32_t SmallSigma0(std::uint32_t x) {
  return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3);
}
inline std::uint32_t SmallSigma1(std::uint32_t x) {
  return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10);
}
// Takes the bit of y where x has a 1 and of z where it has a 0: x = 0xF0, y = 0xAA and z = 0x55
// give 0xA5.
inline std::uint32_t Ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return z ^ (x & (y ^ z));
}
inline std::uint32_t Maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & y) | (z & (x | y));
}

// One round; the working variables rotate by renaming instead of by moving.
#define QB_SHA256_ROUND(a, b, c, d, e, f, g, h, i)                    \
  do {                                                                \
    std::uint32_t t1 = h + BigSigma1(e) + Ch(e, f, g) + kK[i] + w[i]; \
    d += t1;                                                          \
    h = t1 + BigSigma0(a) + Maj(a, b, c);                             \
  } while (0)

// The sum a round leaves in its h argument is the new first working variable, so the next round
// names that one first; after eight rounds the names are back in place.
#define QB_SHA256_ROUND8(i)                       \
  QB_SHA256_ROUND(a, b, c, d, e, f, g, h, i + 0); \
  QB_SHA256_ROUND(h, a, b, c, d, e, f, g, i + 1); \
  QB_SHA256_ROUND(g, h, a, b, c, d, e, f, i + 2); \
  QB_SHA256_ROUND(f, g, h, a, b, c, d, e, i + 3); \
  QB_SHA256_ROUND(e, f, g, h, a, b, c, d, i + 4); \
  QB_SHA256_ROUND(d, e, f, g, h, a, b, c, i + 5); \
  QB_SHA256_ROUND(c, d, e, f, g, h, a, b, i + 6); \
  QB_SHA256_ROUND(b, c, d, e, f, g, h, a, i + 7)

}  // namespace

void Sha256CompressBlock(std::uint32_t* state, const std::uint8_t* block, std::uint32_t* w) {
  for (int t = 0; t < 16; ++t) w[t] = LoadBe32(block + 4 * t);
  for (int t = 16; t < 64; ++t) {
    // Reaches back at most 16 words: w[16] is the sum of terms from w[14], w[9], w[1] and w[0].
    w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  QB_SHA256_ROUND8(0);
  QB_SHA256_ROUND8(8);
  QB_SHA256_ROUND8(16);
  QB_SHA256_ROUND8(24);
  QB_SHA256_ROUND8(32);
  QB_SHA256_ROUND8(40);
  QB_SHA256_ROUND8(48);
  QB_SHA256_ROUND8(56);
  const std::uint32_t working[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state[i] += working[i];
}

#undef QB_SHA256_ROUND8
#undef QB_SHA256_ROUND

}  // namespace quillbox::platform
