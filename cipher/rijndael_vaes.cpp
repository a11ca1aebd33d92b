// AES with VAES on 256-bit registers: each round instruction takes two
// blocks, and the parallel modes (CBC and CFB decryption, CTR) keep eight
// registers, sixteen blocks, in flight to cover its latency. It extends the
// AES-NI policy, which keeps the serial modes and the blocks that do not fill
// a step.
#include <type_traits>

#include "cipher/rijndael_ni.h"

#define QUILLBOX_VAES __attribute__((target("vaes,avx2,aes")))

namespace quillbox::cipher::rijndael {
namespace {

template <unsigned kRounds>
class VaesPolicy : public AesNiPolicy<kRounds> {
  using Narrow = AesNiPolicy<kRounds>;

 public:
  // Blocks 2j and 2j + 1 in the low and the high half of register j.
  template <std::size_t M>
  struct Pairs {
    __m256i pair[M];
  };
  template <std::size_t N>
  using Lanes = std::conditional_t<N % 2 == 0, Pairs<N / 2>, typename Narrow::template Lanes<N>>;
  static constexpr std::size_t kLanes = 16;

  explicit VaesPolicy(const KeySchedule& ks) : Narrow(ks) {}

  // As for AES-NI, but compiled for VAES.
  template <class Mode>
  QUILLBOX_VAES __attribute__((flatten)) static void RunMode(const KeySchedule& ks, auto... args) {
    Mode::Run(VaesPolicy(ks), args...);
  }

  // Odd counts of blocks (single blocks) stay in 128-bit registers.
  using Narrow::DecryptLanes;
  using Narrow::EncryptLanes;
  using Narrow::StoreLanes;
  using Narrow::XorLanes;

  template <std::size_t N>
  QUILLBOX_VAES Lanes<N> LoadLanes(const std::uint8_t* in) const {
    if constexpr (N % 2 != 0) {
      return Narrow::template LoadLanes<N>(in);
    } else {
      Lanes<N> l;
      for (std::size_t j = 0; j < N / 2; ++j) l.pair[j] = Load256(in + 32 * j);
      return l;
    }
  }

  template <std::size_t N>
  QUILLBOX_VAES Lanes<N> LoadLanesAfter(__m128i first, const std::uint8_t* in) const {
    if constexpr (N % 2 != 0) {
      return Narrow::template LoadLanesAfter<N>(first, in);
    } else {
      // Every register but the first straddles two blocks of the input.
      Lanes<N> l;
      l.pair[0] = _mm256_inserti128_si256(_mm256_castsi128_si256(first), Narrow::Load(in), 1);
      for (std::size_t j = 1; j < N / 2; ++j) l.pair[j] = Load256(in + 32 * j - 16);
      return l;
    }
  }

  template <std::size_t N>
  QUILLBOX_VAES Lanes<N> CounterLanes(const modes::Counter128& counter) const {
    if constexpr (N % 2 != 0) {
      return Narrow::template CounterLanes<N>(counter);
    } else {
      if (!counter.LowHoldsNext(N)) return Paired(Narrow::template CounterLanes<N>(counter));
      // While the low half cannot wrap, each pair is one addition to the
      // host-order counters (c, c + 1), byte-reversed within each half.
      const auto high = static_cast<long long>(counter.high);
      const auto low = static_cast<long long>(counter.low);
      const __m256i base = _mm256_set_epi64x(high, low + 1, high, low);
      const __m256i reverse = _mm256_broadcastsi128_si256(Narrow::ByteReverse());
      Lanes<N> l;
      for (std::size_t j = 0; j < N / 2; ++j) {
        const auto step = static_cast<long long>(2 * j);
        l.pair[j] = _mm256_shuffle_epi8(_mm256_add_epi64(base, _mm256_set_epi64x(0, step, 0, step)),
                                        reverse);
      }
      return l;
    }
  }

  template <std::size_t M>
  QUILLBOX_VAES void StoreLanes(std::uint8_t* out, const Pairs<M>& l) const {
    for (std::size_t j = 0; j < M; ++j) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * j), l.pair[j]);
    }
  }

  template <std::size_t M>
  QUILLBOX_VAES Pairs<M> XorLanes(const Pairs<M>& a, const Pairs<M>& b) const {
    Pairs<M> l;
    for (std::size_t j = 0; j < M; ++j) l.pair[j] = _mm256_xor_si256(a.pair[j], b.pair[j]);
    return l;
  }

  // Round by round across all registers, as the AES-NI lanes do.
  template <std::size_t M>
  QUILLBOX_VAES void EncryptLanes(Pairs<M>& l) const {
    XorKey(l, Both(Narrow::EncryptionKey(0)));
#pragma GCC unroll 16
    for (unsigned r = 1; r < kRounds; ++r) {
      const __m256i k = Both(Narrow::EncryptionKey(r));
#pragma GCC unroll 16
      for (std::size_t j = 0; j < M; ++j) l.pair[j] = _mm256_aesenc_epi128(l.pair[j], k);
    }
    const __m256i last = Both(Narrow::EncryptionKey(kRounds));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < M; ++j) l.pair[j] = _mm256_aesenclast_epi128(l.pair[j], last);
  }

  template <std::size_t M>
  QUILLBOX_VAES void DecryptLanes(Pairs<M>& l) const {
    XorKey(l, Both(Narrow::DecryptionKey(kRounds)));
#pragma GCC unroll 16
    for (unsigned r = kRounds - 1; r > 0; --r) {
      const __m256i k = Both(Narrow::DecryptionKey(r));
#pragma GCC unroll 16
      for (std::size_t j = 0; j < M; ++j) l.pair[j] = _mm256_aesdec_epi128(l.pair[j], k);
    }
    const __m256i last = Both(Narrow::DecryptionKey(0));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < M; ++j) l.pair[j] = _mm256_aesdeclast_epi128(l.pair[j], last);
  }

 private:
  QUILLBOX_VAES static __m256i Load256(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // A round key for both halves.
  QUILLBOX_VAES static __m256i Both(__m128i key) {
    return _mm256_broadcastsi128_si256(key);
  }
  template <std::size_t M>
  QUILLBOX_VAES static void XorKey(Pairs<M>& l, __m256i key) {
#pragma GCC unroll 16
    for (std::size_t j = 0; j < M; ++j) l.pair[j] = _mm256_xor_si256(l.pair[j], key);
  }
  template <std::size_t N>
  QUILLBOX_VAES static Pairs<N / 2> Paired(const typename Narrow::template Lanes<N>& narrow) {
    Pairs<N / 2> l;
    for (std::size_t j = 0; j < N / 2; ++j) {
      l.pair[j] = _mm256_set_m128i(narrow.block[2 * j + 1], narrow.block[2 * j]);
    }
    return l;
  }
};

}  // namespace

const Kernels kVaesKernels = {"vaes", modes::KernelTable<KernelsOf<VaesPolicy>::Entry>()};

}  // namespace quillbox::cipher::rijndael
