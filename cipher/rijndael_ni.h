// AES with the AES-NI instructions as a block policy of cipher/block_modes.h
// (internal to cipher/: the AES-NI and the VAES kernels build on it).
//
// The round keys are read from the key schedule where a round uses them; the
// loads are independent of the data, so they never sit on a serial path.
// Eight blocks go through the rounds side by side to cover the latency of the
// round instruction. The serial modes carry the chain whitened with round
// key 0: the next block's first AddRoundKey is then already done and k0 is
// folded into the last round key, so only the rounds sit on the serial path.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "cipher/block_modes.h"
#include "cipher/rijndael_kernels.h"

#define QUILLBOX_AESNI __attribute__((target("aes,sse4.1")))

namespace quillbox::cipher::rijndael {

template <unsigned kRounds>
class AesNiPolicy : public modes::BlockwisePolicy<AesNiPolicy<kRounds>> {
  using Base = modes::BlockwisePolicy<AesNiPolicy>;

 public:
  using Block = __m128i;
  template <std::size_t N>
  using Lanes = typename Base::template Lanes<N>;
  static constexpr std::size_t kLanes = 8;

  explicit AesNiPolicy(const KeySchedule& ks) : ks_(ks) {}

  // flatten pulls the mode and this policy's intrinsics into one function
  // that carries the target.
  template <class Mode>
  QUILLBOX_AESNI __attribute__((flatten)) static void RunMode(const KeySchedule& ks, auto... args) {
    Mode::Run(AesNiPolicy(ks), args...);
  }

  QUILLBOX_AESNI static __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  QUILLBOX_AESNI static void Store(std::uint8_t* p, __m128i b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b);
  }
  QUILLBOX_AESNI static __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
  QUILLBOX_AESNI static __m128i Zero() { return _mm_setzero_si128(); }

  QUILLBOX_AESNI __m128i Encrypt(__m128i b) const {
    Lanes<1> l{{b}};
    EncryptLanes(l);
    return l.block[0];
  }
  QUILLBOX_AESNI __m128i Decrypt(__m128i b) const {
    Lanes<1> l{{b}};
    DecryptLanes(l);
    return l.block[0];
  }

  QUILLBOX_AESNI __m128i Whiten(__m128i b) const { return _mm_xor_si128(b, EncryptionKey(0)); }
  QUILLBOX_AESNI __m128i EncryptWhitened(__m128i w, __m128i after) const {
    // `after` joins the last round key, off the serial path.
    const __m128i last =
        _mm_xor_si128(_mm_xor_si128(EncryptionKey(kRounds), EncryptionKey(0)), after);
#pragma GCC unroll 16
    for (unsigned r = 1; r < kRounds; ++r) w = _mm_aesenc_si128(w, EncryptionKey(r));
    return _mm_aesenclast_si128(w, last);
  }

  QUILLBOX_AESNI static std::uint8_t FirstByte(__m128i b) {
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(b));
  }
  QUILLBOX_AESNI static __m128i ShiftIn(__m128i b, std::uint8_t c) {
    return _mm_insert_epi8(_mm_srli_si128(b, 1), c, 15);
  }

  // The rounds run round by round across all lanes, so that N independent
  // blocks keep the round unit busy.
  template <std::size_t N>
  QUILLBOX_AESNI void EncryptLanes(Lanes<N>& l) const {
    const __m128i k0 = EncryptionKey(0);
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) l.block[i] = _mm_xor_si128(l.block[i], k0);
#pragma GCC unroll 16
    for (unsigned r = 1; r < kRounds; ++r) {
      const __m128i k = EncryptionKey(r);
#pragma GCC unroll 16
      for (std::size_t i = 0; i < N; ++i) l.block[i] = _mm_aesenc_si128(l.block[i], k);
    }
    const __m128i last = EncryptionKey(kRounds);
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) l.block[i] = _mm_aesenclast_si128(l.block[i], last);
  }

  // The equivalent inverse cipher's keys, applied from the last down.
  template <std::size_t N>
  QUILLBOX_AESNI void DecryptLanes(Lanes<N>& l) const {
    const __m128i first = DecryptionKey(kRounds);
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) l.block[i] = _mm_xor_si128(l.block[i], first);
#pragma GCC unroll 16
    for (unsigned r = kRounds - 1; r > 0; --r) {
      const __m128i k = DecryptionKey(r);
#pragma GCC unroll 16
      for (std::size_t i = 0; i < N; ++i) l.block[i] = _mm_aesdec_si128(l.block[i], k);
    }
    const __m128i last = DecryptionKey(0);
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) l.block[i] = _mm_aesdeclast_si128(l.block[i], last);
  }

  // While the low half cannot wrap, the N counters are one vector addition
  // each on the host-order number, byte-reversed into blocks.
  template <std::size_t N>
  QUILLBOX_AESNI Lanes<N> CounterLanes(const modes::Counter128& counter) const {
    if (!counter.LowHoldsNext(N)) return Base::template CounterLanes<N>(counter);
    const __m128i base =
        _mm_set_epi64x(static_cast<long long>(counter.high), static_cast<long long>(counter.low));
    Lanes<N> l;
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) {
      l.block[i] = _mm_shuffle_epi8(
          _mm_add_epi64(base, _mm_set_epi64x(0, static_cast<long long>(i))), ByteReverse());
    }
    return l;
  }

 protected:
  QUILLBOX_AESNI __m128i EncryptionKey(unsigned r) const {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(ks_.EncryptionRoundKeys[r]));
  }
  QUILLBOX_AESNI __m128i DecryptionKey(unsigned r) const {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(ks_.DecryptionRoundKeys[r]));
  }
  QUILLBOX_AESNI static __m128i ByteReverse() {
    return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  }

 private:
  const KeySchedule& ks_;
};

}  // namespace quillbox::cipher::rijndael
