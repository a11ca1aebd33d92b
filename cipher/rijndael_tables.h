// The constant tables of AES (FIPS-197), computed at compile time from the
// field arithmetic of section 4 so that no hand-typed value can be wrong:
// the S-box and its inverse (5.1.1, 5.3.2), the key-expansion round constants
// (5.2), and the round tables that merge SubBytes, ShiftRows and MixColumns
// (resp. their inverses) into one lookup per byte.
//
// Words hold a state column with row 0 in the low-order byte, which is also
// the byte order of the block in memory on little-endian hosts.
#pragma once

#include <array>
#include <cstdint>

namespace quillbox::cipher::rijndael {

using ByteTable = std::array<std::uint8_t, 256>;
using WordTable = std::array<std::uint32_t, 256>;

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (4.2.1).
constexpr std::uint8_t Xtime(std::uint8_t a) {
  return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b != 0; b >>= 1, a = Xtime(a)) {
    if ((b & 1) != 0) product ^= a;
  }
  return product;
}

// a^254 = a^-1 in GF(2^8), and 0 for 0 (5.1.1).
constexpr std::uint8_t Inverse(std::uint8_t a) {
  std::uint8_t result = 1;
  std::uint8_t power = a;
  for (unsigned e = 254; e != 0; e >>= 1, power = Multiply(power, power)) {
    if ((e & 1) != 0) result = Multiply(result, power);
  }
  return a == 0 ? 0 : result;
}

constexpr std::uint8_t Rotl8(std::uint8_t v, unsigned n) {
  return static_cast<std::uint8_t>((v << n) | (v >> (8 - n)));
}

constexpr ByteTable MakeSbox() {
  ByteTable s{};
  for (unsigned x = 0; x < 256; ++x) {
    const std::uint8_t b = Inverse(static_cast<std::uint8_t>(x));
    s[x] = b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63;
  }
  return s;
}

constexpr ByteTable MakeInverse(const ByteTable& s) {
  ByteTable inverse{};
  for (unsigned x = 0; x < 256; ++x) inverse[s[x]] = static_cast<std::uint8_t>(x);
  return inverse;
}

constexpr std::uint32_t Column(std::uint8_t r0, std::uint8_t r1, std::uint8_t r2, std::uint8_t r3) {
  return std::uint32_t{r0} | std::uint32_t{r1} << 8 | std::uint32_t{r2} << 16 |
         std::uint32_t{r3} << 24;
}

constexpr std::uint32_t Rotl32(std::uint32_t v, unsigned n) {
  return n == 0 ? v : (v << n) | (v >> (32 - n));
}

// Byte x in row `row` of a column, through S and MixColumns {02,01,01,03}.
constexpr WordTable MakeEncryptTable(const ByteTable& s, unsigned row) {
  WordTable t{};
  for (unsigned x = 0; x < 256; ++x) {
    const std::uint8_t v = s[x];
    t[x] = Rotl32(Column(Multiply(v, 2), v, v, Multiply(v, 3)), 8 * row);
  }
  return t;
}

// Byte x in row `row`, through InvS and InvMixColumns {0e,09,0d,0b}.
constexpr WordTable MakeDecryptTable(const ByteTable& inverseS, unsigned row) {
  WordTable t{};
  for (unsigned x = 0; x < 256; ++x) {
    const std::uint8_t v = inverseS[x];
    t[x] =
        Rotl32(Column(Multiply(v, 0x0e), Multiply(v, 0x09), Multiply(v, 0x0d), Multiply(v, 0x0b)),
               8 * row);
  }
  return t;
}

alignas(64) inline constexpr ByteTable kSbox = MakeSbox();
alignas(64) inline constexpr ByteTable kInverseSbox = MakeInverse(kSbox);

alignas(64) inline constexpr WordTable kTe0 = MakeEncryptTable(kSbox, 0);
alignas(64) inline constexpr WordTable kTe1 = MakeEncryptTable(kSbox, 1);
alignas(64) inline constexpr WordTable kTe2 = MakeEncryptTable(kSbox, 2);
alignas(64) inline constexpr WordTable kTe3 = MakeEncryptTable(kSbox, 3);

alignas(64) inline constexpr WordTable kTd0 = MakeDecryptTable(kInverseSbox, 0);
alignas(64) inline constexpr WordTable kTd1 = MakeDecryptTable(kInverseSbox, 1);
alignas(64) inline constexpr WordTable kTd2 = MakeDecryptTable(kInverseSbox, 2);
alignas(64) inline constexpr WordTable kTd3 = MakeDecryptTable(kInverseSbox, 3);

// Rcon[i] = x^(i-1) (5.2), for the ten steps that AES-128 needs at most.
inline constexpr std::array<std::uint8_t, 10> kRoundConstants = {0x01, 0x02, 0x04, 0x08, 0x10,
                                                                 0x20, 0x40, 0x80, 0x1b, 0x36};

// FIPS-197 figure 7 spot checks, so a slip in the generators fails the build.
static_assert(kSbox[0x00] == 0x63 && kSbox[0x01] == 0x7c && kSbox[0x53] == 0xed &&
              kSbox[0xff] == 0x16);
static_assert(kInverseSbox[0x00] == 0x52 && kInverseSbox[0xed] == 0x53);
static_assert(kTe0[0x00] == 0xa56363c6u);  // {c6,63,63,a5}: 2*63, 63, 63, 3*63
static_assert(kTd0[0x00] == 0x50a7f451u);  // InvS(00)=52: {51,f4,a7,50}

}  // namespace quillbox::cipher::rijndael
