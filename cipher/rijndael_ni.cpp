// AES with the AES-NI instructions. The round keys are loaded into registers
// once per call. Modes whose blocks are independent (CBC and CFB decryption,
// CTR) keep eight blocks in flight to cover the latency of the round
// instruction; CBC and CFB encryption and OFB are serial by nature and keep
// the chaining value in a register across the whole call.
#include <immintrin.h>

#include <type_traits>

#include "cipher/rijndael_kernels.h"

#define QUILLBOX_AESNI __attribute__((target("aes,sse4.1")))

namespace quillbox::cipher::rijndael {
namespace {

constexpr std::size_t kLanes = 8;

template <unsigned kRounds>
struct RoundKeys {
  __m128i k[kRounds + 1];
};

template <unsigned kRounds>
QUILLBOX_AESNI inline RoundKeys<kRounds> LoadKeys(const std::uint32_t (&rows)[15][8]) {
  RoundKeys<kRounds> keys;
  for (unsigned r = 0; r <= kRounds; ++r) {
    keys.k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[r]));
  }
  return keys;
}

QUILLBOX_AESNI inline __m128i LoadBlock(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUILLBOX_AESNI inline void StoreBlock(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Rounds 1 to kRounds - 1, between the first AddRoundKey and the last round.
template <unsigned kRounds>
QUILLBOX_AESNI inline __m128i MiddleRounds(const RoundKeys<kRounds>& rk, __m128i b) {
#pragma GCC unroll 16
  for (unsigned r = 1; r < kRounds; ++r) b = _mm_aesenc_si128(b, rk.k[r]);
  return b;
}

template <unsigned kRounds>
QUILLBOX_AESNI inline __m128i Encrypt(const RoundKeys<kRounds>& rk, __m128i b) {
  return _mm_aesenclast_si128(MiddleRounds<kRounds>(rk, _mm_xor_si128(b, rk.k[0])), rk.k[kRounds]);
}

// `rk` holds the equivalent-inverse-cipher keys, applied from the last down.
template <unsigned kRounds>
QUILLBOX_AESNI inline __m128i Decrypt(const RoundKeys<kRounds>& rk, __m128i b) {
  b = _mm_xor_si128(b, rk.k[kRounds]);
#pragma GCC unroll 16
  for (unsigned r = kRounds - 1; r > 0; --r) b = _mm_aesdec_si128(b, rk.k[r]);
  return _mm_aesdeclast_si128(b, rk.k[0]);
}

template <unsigned kRounds>
QUILLBOX_AESNI inline void Encrypt8(const RoundKeys<kRounds>& rk, __m128i* b) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kLanes; ++i) b[i] = _mm_xor_si128(b[i], rk.k[0]);
#pragma GCC unroll 16
  for (unsigned r = 1; r < kRounds; ++r) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kLanes; ++i) b[i] = _mm_aesenc_si128(b[i], rk.k[r]);
  }
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kLanes; ++i) b[i] = _mm_aesenclast_si128(b[i], rk.k[kRounds]);
}

template <unsigned kRounds>
QUILLBOX_AESNI inline void Decrypt8(const RoundKeys<kRounds>& rk, __m128i* b) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kLanes; ++i) b[i] = _mm_xor_si128(b[i], rk.k[kRounds]);
#pragma GCC unroll 16
  for (unsigned r = kRounds - 1; r > 0; --r) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < kLanes; ++i) b[i] = _mm_aesdec_si128(b[i], rk.k[r]);
  }
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kLanes; ++i) b[i] = _mm_aesdeclast_si128(b[i], rk.k[0]);
}

QUILLBOX_AESNI void EncipherBlock(const KeySchedule& ks, const std::uint8_t* in,
                                  std::uint8_t* out) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    StoreBlock(out, Encrypt<rounds>(LoadKeys<rounds>(ks.EncryptionRoundKeys), LoadBlock(in)));
  });
}

QUILLBOX_AESNI void DecipherBlock(const KeySchedule& ks, const std::uint8_t* in,
                                  std::uint8_t* out) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    StoreBlock(out, Decrypt<rounds>(LoadKeys<rounds>(ks.DecryptionRoundKeys), LoadBlock(in)));
  });
}

// The serial modes carry the chain as CV xor k0 (the first round key): the
// next block's first AddRoundKey is then already done, and k0 is folded into
// the last round key, so only the rounds themselves sit on the serial path.
QUILLBOX_AESNI void EncipherCBC(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                                std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.EncryptionRoundKeys);
    const __m128i k0 = rk.k[0];
    const __m128i last = _mm_xor_si128(rk.k[rounds], k0);
    __m128i chain = _mm_xor_si128(LoadBlock(cv), k0);
    for (std::size_t b = 0; b < blocks; ++b) {
      const __m128i state = _mm_xor_si128(chain, LoadBlock(in + 16 * b));
      chain = _mm_aesenclast_si128(MiddleRounds<rounds>(rk, state), last);
      StoreBlock(out + 16 * b, _mm_xor_si128(chain, k0));
    }
    StoreBlock(cv, _mm_xor_si128(chain, k0));
  });
}

QUILLBOX_AESNI void DecipherCBC(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                                std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.DecryptionRoundKeys);
    __m128i chain = LoadBlock(cv);
    std::size_t b = 0;
    for (; b + kLanes <= blocks; b += kLanes) {
      __m128i cipher[kLanes], x[kLanes];
#pragma GCC unroll 8
      for (std::size_t i = 0; i < kLanes; ++i) x[i] = cipher[i] = LoadBlock(in + 16 * (b + i));
      Decrypt8<rounds>(rk, x);
      StoreBlock(out + 16 * b, _mm_xor_si128(x[0], chain));
#pragma GCC unroll 8
      for (std::size_t i = 1; i < kLanes; ++i) {
        StoreBlock(out + 16 * (b + i), _mm_xor_si128(x[i], cipher[i - 1]));
      }
      chain = cipher[kLanes - 1];
    }
    for (; b < blocks; ++b) {
      const __m128i cipher = LoadBlock(in + 16 * b);
      StoreBlock(out + 16 * b, _mm_xor_si128(Decrypt<rounds>(rk, cipher), chain));
      chain = cipher;
    }
    StoreBlock(cv, chain);
  });
}

QUILLBOX_AESNI void EncipherCFB(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                                std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.EncryptionRoundKeys);
    const __m128i k0 = rk.k[0];
    const __m128i last = _mm_xor_si128(rk.k[rounds], k0);
    __m128i chain = _mm_xor_si128(LoadBlock(cv), k0);
    for (std::size_t b = 0; b < blocks; ++b) {
      // C = E(CV) xor P: P joins the last round key, off the serial path.
      const __m128i lastWithPlain = _mm_xor_si128(last, LoadBlock(in + 16 * b));
      chain = _mm_aesenclast_si128(MiddleRounds<rounds>(rk, chain), lastWithPlain);
      StoreBlock(out + 16 * b, _mm_xor_si128(chain, k0));
    }
    StoreBlock(cv, _mm_xor_si128(chain, k0));
  });
}

QUILLBOX_AESNI void DecipherCFB(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                                std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.EncryptionRoundKeys);
    __m128i chain = LoadBlock(cv);
    std::size_t b = 0;
    for (; b + kLanes <= blocks; b += kLanes) {
      __m128i cipher[kLanes], x[kLanes];
      x[0] = chain;
#pragma GCC unroll 8
      for (std::size_t i = 0; i < kLanes; ++i) cipher[i] = LoadBlock(in + 16 * (b + i));
#pragma GCC unroll 8
      for (std::size_t i = 1; i < kLanes; ++i) x[i] = cipher[i - 1];
      Encrypt8<rounds>(rk, x);
#pragma GCC unroll 8
      for (std::size_t i = 0; i < kLanes; ++i) {
        StoreBlock(out + 16 * (b + i), _mm_xor_si128(x[i], cipher[i]));
      }
      chain = cipher[kLanes - 1];
    }
    for (; b < blocks; ++b) {
      const __m128i cipher = LoadBlock(in + 16 * b);
      StoreBlock(out + 16 * b, _mm_xor_si128(Encrypt<rounds>(rk, chain), cipher));
      chain = cipher;
    }
    StoreBlock(cv, chain);
  });
}

QUILLBOX_AESNI void OFB(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                        std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.EncryptionRoundKeys);
    const __m128i k0 = rk.k[0];
    const __m128i last = _mm_xor_si128(rk.k[rounds], k0);
    __m128i chain = _mm_xor_si128(LoadBlock(cv), k0);
    for (std::size_t b = 0; b < blocks; ++b) {
      chain = _mm_aesenclast_si128(MiddleRounds<rounds>(rk, chain), last);
      const __m128i keystream = _mm_xor_si128(chain, k0);
      StoreBlock(out + 16 * b, _mm_xor_si128(keystream, LoadBlock(in + 16 * b)));
    }
    StoreBlock(cv, _mm_xor_si128(chain, k0));
  });
}

// The counter is kept as a host 128-bit number (high, low) and byte-reversed
// into a block; in a batch whose low half cannot wrap, the eight counters are
// one vector addition each.
QUILLBOX_AESNI void CTR(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                        std::size_t blocks, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.EncryptionRoundKeys);
    const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i host = _mm_shuffle_epi8(LoadBlock(cv), reverse);
    std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(host));
    std::uint64_t high = static_cast<std::uint64_t>(_mm_extract_epi64(host, 1));
    const auto counterBlock = [&](std::uint64_t addend) QUILLBOX_AESNI {
      const std::uint64_t l = low + addend;
      const std::uint64_t h = high + (l < low ? 1 : 0);
      return _mm_shuffle_epi8(_mm_set_epi64x(static_cast<long long>(h), static_cast<long long>(l)),
                              reverse);
    };
    std::size_t b = 0;
    for (; b + kLanes <= blocks; b += kLanes) {
      __m128i x[kLanes];
      if (low <= ~std::uint64_t{0} - kLanes) {
        const __m128i base =
            _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
#pragma GCC unroll 8
        for (std::size_t i = 0; i < kLanes; ++i) {
          x[i] = _mm_shuffle_epi8(_mm_add_epi64(base, _mm_set_epi64x(0, static_cast<long long>(i))),
                                  reverse);
        }
      } else {
        for (std::size_t i = 0; i < kLanes; ++i) x[i] = counterBlock(i);
      }
      const std::uint64_t next = low + kLanes;
      high += next < low ? 1 : 0;
      low = next;
      Encrypt8<rounds>(rk, x);
#pragma GCC unroll 8
      for (std::size_t i = 0; i < kLanes; ++i) {
        StoreBlock(out + 16 * (b + i), _mm_xor_si128(x[i], LoadBlock(in + 16 * (b + i))));
      }
    }
    for (; b < blocks; ++b) {
      const __m128i keystream = Encrypt<rounds>(rk, counterBlock(0));
      high += low == ~std::uint64_t{0} ? 1 : 0;
      ++low;
      StoreBlock(out + 16 * b, _mm_xor_si128(keystream, LoadBlock(in + 16 * b)));
    }
    StoreBlock(cv, counterBlock(0));
  });
}

// CFB 8-bit: the register shifts left one byte per step and takes in the
// ciphertext byte at its end.
template <bool kEncipher>
QUILLBOX_AESNI void CFB8(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                         std::size_t size, std::uint8_t* cv) {
  WithRounds(ks, [&](auto rounds) QUILLBOX_AESNI {
    const auto rk = LoadKeys<rounds>(ks.EncryptionRoundKeys);
    __m128i shift = LoadBlock(cv);
    for (std::size_t i = 0; i < size; ++i) {
      const auto k = static_cast<std::uint8_t>(_mm_cvtsi128_si32(Encrypt<rounds>(rk, shift)));
      const std::uint8_t c = kEncipher ? static_cast<std::uint8_t>(in[i] ^ k) : in[i];
      out[i] = kEncipher ? c : static_cast<std::uint8_t>(c ^ k);
      shift = _mm_insert_epi8(_mm_srli_si128(shift, 1), c, 15);
    }
    StoreBlock(cv, shift);
  });
}

}  // namespace

const Kernels kAesNiKernels = {
    "aes-ni",    EncipherBlock, DecipherBlock, EncipherCBC, DecipherCBC, EncipherCFB,
    DecipherCFB, OFB,           CTR,           CFB8<true>,  CFB8<false>,
};

}  // namespace quillbox::cipher::rijndael
