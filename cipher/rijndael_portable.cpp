// Table-driven AES on four 32-bit column words: each full round is sixteen
// lookups in the shared round tables, the last round takes bytes of the
// S-box. The round count is a template parameter so every round is unrolled.
#include <cstring>
#include <type_traits>

#include "cipher/rijndael_kernels.h"
#include "cipher/rijndael_tables.h"
#include "platform/secure_zero.h"

namespace quillbox::cipher::rijndael {
namespace {

struct State {
  std::uint32_t w0, w1, w2, w3;
};

inline std::uint32_t Load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline void Store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline State Load(const std::uint8_t* p) {
  return {Load32(p), Load32(p + 4), Load32(p + 8), Load32(p + 12)};
}

inline void Store(std::uint8_t* p, const State& s) {
  Store32(p, s.w0);
  Store32(p + 4, s.w1);
  Store32(p + 8, s.w2);
  Store32(p + 12, s.w3);
}

inline State Xor(const State& a, const State& b) {
  return {a.w0 ^ b.w0, a.w1 ^ b.w1, a.w2 ^ b.w2, a.w3 ^ b.w3};
}

inline unsigned B0(std::uint32_t w) {
  return w & 0xff;
}
inline unsigned B1(std::uint32_t w) {
  return (w >> 8) & 0xff;
}
inline unsigned B2(std::uint32_t w) {
  return (w >> 16) & 0xff;
}
inline unsigned B3(std::uint32_t w) {
  return w >> 24;
}

// Output column c takes row r from input column c + r (ShiftRows).
inline std::uint32_t EncColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                               std::uint32_t key) {
  return kTe0[B0(a)] ^ kTe1[B1(b)] ^ kTe2[B2(c)] ^ kTe3[B3(d)] ^ key;
}

inline std::uint32_t EncLastColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                   std::uint32_t d, std::uint32_t key) {
  return (std::uint32_t{kSbox[B0(a)]} | std::uint32_t{kSbox[B1(b)]} << 8 |
          std::uint32_t{kSbox[B2(c)]} << 16 | std::uint32_t{kSbox[B3(d)]} << 24) ^
         key;
}

// Output column c takes row r from input column c - r (InvShiftRows).
inline std::uint32_t DecColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                               std::uint32_t key) {
  return kTd0[B0(a)] ^ kTd1[B1(b)] ^ kTd2[B2(c)] ^ kTd3[B3(d)] ^ key;
}

inline std::uint32_t DecLastColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                   std::uint32_t d, std::uint32_t key) {
  return (std::uint32_t{kInverseSbox[B0(a)]} | std::uint32_t{kInverseSbox[B1(b)]} << 8 |
          std::uint32_t{kInverseSbox[B2(c)]} << 16 | std::uint32_t{kInverseSbox[B3(d)]} << 24) ^
         key;
}

template <unsigned kRounds>
inline State Encrypt(const KeySchedule& ks, State s) {
  const auto& rk = ks.EncryptionRoundKeys;
  s = Xor(s, {rk[0][0], rk[0][1], rk[0][2], rk[0][3]});
#pragma GCC unroll 16
  for (unsigned r = 1; r < kRounds; ++r) {
    s = {EncColumn(s.w0, s.w1, s.w2, s.w3, rk[r][0]), EncColumn(s.w1, s.w2, s.w3, s.w0, rk[r][1]),
         EncColumn(s.w2, s.w3, s.w0, s.w1, rk[r][2]), EncColumn(s.w3, s.w0, s.w1, s.w2, rk[r][3])};
  }
  const auto& last = rk[kRounds];
  return {EncLastColumn(s.w0, s.w1, s.w2, s.w3, last[0]),
          EncLastColumn(s.w1, s.w2, s.w3, s.w0, last[1]),
          EncLastColumn(s.w2, s.w3, s.w0, s.w1, last[2]),
          EncLastColumn(s.w3, s.w0, s.w1, s.w2, last[3])};
}

template <unsigned kRounds>
inline State Decrypt(const KeySchedule& ks, State s) {
  const auto& rk = ks.DecryptionRoundKeys;
  s = Xor(s, {rk[kRounds][0], rk[kRounds][1], rk[kRounds][2], rk[kRounds][3]});
#pragma GCC unroll 16
  for (unsigned r = kRounds - 1; r > 0; --r) {
    s = {DecColumn(s.w0, s.w3, s.w2, s.w1, rk[r][0]), DecColumn(s.w1, s.w0, s.w3, s.w2, rk[r][1]),
         DecColumn(s.w2, s.w1, s.w0, s.w3, rk[r][2]), DecColumn(s.w3, s.w2, s.w1, s.w0, rk[r][3])};
  }
  const auto& last = rk[0];
  return {DecLastColumn(s.w0, s.w3, s.w2, s.w1, last[0]),
          DecLastColumn(s.w1, s.w0, s.w3, s.w2, last[1]),
          DecLastColumn(s.w2, s.w1, s.w0, s.w3, last[2]),
          DecLastColumn(s.w3, s.w2, s.w1, s.w0, last[3])};
}

inline void IncrementBigEndian(State& counter) {
  // Column words hold bytes in memory order, so the counter's low end is the
  // top byte of w3; byte-swap to add with carry.
  std::uint64_t low =
      __builtin_bswap64(std::uint64_t{counter.w2} | std::uint64_t{counter.w3} << 32);
  std::uint64_t high =
      __builtin_bswap64(std::uint64_t{counter.w0} | std::uint64_t{counter.w1} << 32);
  if (++low == 0) ++high;
  low = __builtin_bswap64(low);
  high = __builtin_bswap64(high);
  counter = {static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(high >> 32),
             static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(low >> 32)};
}

void EncipherBlock(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out) {
  WithRounds(ks, [&](auto rounds) { Store(out, Encrypt<rounds>(ks, Load(in))); });
}

void DecipherBlock(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out) {
  WithRounds(ks, [&](auto rounds) { Store(out, Decrypt<rounds>(ks, Load(in))); });
}

void EncipherCBC(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    State chain = Load(cv);
    for (std::size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
      chain = Encrypt<rounds>(ks, Xor(Load(in), chain));
      Store(out, chain);
    }
    Store(cv, chain);
  });
}

void DecipherCBC(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    State chain = Load(cv);
    for (std::size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
      const State cipher = Load(in);
      Store(out, Xor(Decrypt<rounds>(ks, cipher), chain));
      chain = cipher;
    }
    Store(cv, chain);
  });
}

void EncipherCFB(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    State chain = Load(cv);
    for (std::size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
      chain = Xor(Encrypt<rounds>(ks, chain), Load(in));
      Store(out, chain);
    }
    Store(cv, chain);
  });
}

void DecipherCFB(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    State chain = Load(cv);
    for (std::size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
      const State cipher = Load(in);
      Store(out, Xor(Encrypt<rounds>(ks, chain), cipher));
      chain = cipher;
    }
    Store(cv, chain);
  });
}

void OFB(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
         std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    State chain = Load(cv);
    for (std::size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
      chain = Encrypt<rounds>(ks, chain);
      Store(out, Xor(Load(in), chain));
    }
    Store(cv, chain);
  });
}

void CTR(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
         std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    State counter = Load(cv);
    for (std::size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
      const State keystream = Encrypt<rounds>(ks, counter);
      IncrementBigEndian(counter);
      Store(out, Xor(Load(in), keystream));
    }
    Store(cv, counter);
  });
}

// CFB 8-bit: the register shifts left one byte per step and takes in the
// ciphertext byte.
template <bool kEncipher>
void CFB8(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out, std::size_t size,
          std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) {
    std::uint8_t shift[16];
    std::memcpy(shift, cv, 16);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t k = static_cast<std::uint8_t>(Encrypt<rounds>(ks, Load(shift)).w0);
      const std::uint8_t c = kEncipher ? static_cast<std::uint8_t>(in[i] ^ k) : in[i];
      out[i] = static_cast<std::uint8_t>(c ^ (kEncipher ? 0 : k));
      std::memmove(shift, shift + 1, 15);
      shift[15] = c;
    }
    std::memcpy(cv, shift, 16);
    platform::secure_zero(shift, sizeof shift);
  });
}

}  // namespace

const Kernels kPortableKernels = {
    "portable",  EncipherBlock, DecipherBlock, EncipherCBC, DecipherCBC, EncipherCFB,
    DecipherCFB, OFB,           CTR,           CFB8<true>,  CFB8<false>,
};

}  // namespace quillbox::cipher::rijndael
