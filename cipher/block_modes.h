// The modes of 16-byte block ciphers, written once over a block policy: the
// whole-block work of CBC, CFB (block and 8-bit), OFB and CTR after NIST SP
// 800-38A, CTR counting big-endian over all 128 bits. Every implementation
// (table-driven, AES-NI, VAES, and the one-block-at-a-time path of
// TBlockCipher128) runs these same loops; only the policy differs. The
// partial-block rule lives in TBlockCipher128: these see whole blocks (CFB
// 8-bit: bytes) and move the 16-byte chaining value `cv` on as the mode says.
//
// `in` and `out` may be the same buffer but must not otherwise overlap: every
// step loads all it reads before it stores.
//
// A policy P is one keyed implementation of the block operation:
//   Block                      one block in the policy's own form
//   Load(p) Store(p, b) Xor(a, b) Zero()
//   Encrypt(b) Decrypt(b)      the raw block operation and its inverse
//   Whiten(b)                  b XOR a fixed value of the policy's choosing,
//                              so its own inverse; the serial modes carry the
//                              chain whitened, which lets AES-NI keep round
//                              key 0 off the serial path
//   EncryptWhitened(w, a)      Whiten(Encrypt(Whiten(w)) XOR a)
//   FirstByte(b) ShiftIn(b, c) CFB 8-bit: the byte that is used; b moved one
//                              byte towards the front, c taken in at the end
//   kLanes                     the blocks one step of a parallel mode takes
//   Lanes<N>                   N blocks side by side, for N = kLanes and 1:
//     LoadLanes<N>(p)          the N blocks at p
//     LoadLanesAfter<N>(b, p)  b, then the first N - 1 blocks at p
//     CounterLanes<N>(c)       the counter blocks c, c + 1, ..., c + N - 1
//     StoreLanes(p, l) XorLanes(a, b) EncryptLanes(l) DecryptLanes(l)
//   RunMode<Mode>(key, in, out, count, cv)  Mode run with the policy for `key`
// BlockwisePolicy derives Zero, whitening (none), the lanes (plain arrays of
// blocks) and RunMode from the rest; a policy replaces what it can do faster.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quillbox::cipher::modes {

using U8 = std::uint8_t;
inline constexpr std::size_t kBlockBytes = 16;

// The CTR counter as a host-order 128-bit number.
struct Counter128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  // From and to the big-endian block that CTR encrypts.
  static Counter128 Load(const U8* block) {
    std::uint64_t h, l;
    std::memcpy(&h, block, 8);
    std::memcpy(&l, block + 8, 8);
    return {__builtin_bswap64(h), __builtin_bswap64(l)};
  }
  void Store(U8* block) const {
    const std::uint64_t h = __builtin_bswap64(high), l = __builtin_bswap64(low);
    std::memcpy(block, &h, 8);
    std::memcpy(block + 8, &l, 8);
  }
  // This counter plus n, modulo 2^128.
  Counter128 Plus(std::uint64_t n) const {
    const std::uint64_t l = low + n;
    return {high + (l < low ? 1 : 0), l};
  }
  // True when the next n values differ from this one in the low half only.
  bool LowHoldsNext(std::uint64_t n) const { return low <= ~std::uint64_t{0} - n; }
};

// The parts of a policy that follow from its single-block operations: no
// whitening, and lanes as plain arrays of blocks, each through the policy's
// own operation. D is the policy deriving from it.
template <class D>
struct BlockwisePolicy {
  template <std::size_t N>
  struct Lanes {
    typename D::Block block[N];
  };

  // Runs Mode (in, out, count, cv) with the policy made from `key`. A policy
  // whose operations need a target attribute replaces this with a function
  // that carries it (and flatten), so that the mode templates, which carry
  // none, are compiled for that target.
  template <class Mode, class Key>
  static void RunMode(Key& key, auto... args) {
    Mode::Run(D(key), args...);
  }

  // (auto: D is not complete where this base is.)
  auto Zero() const { return typename D::Block{}; }
  auto Whiten(const auto& b) const { return b; }
  auto EncryptWhitened(const auto& w, const auto& after) const {
    return Self().Xor(Self().Encrypt(w), after);
  }

  template <std::size_t N>
  Lanes<N> LoadLanes(const U8* in) const {
    Lanes<N> l;
    for (std::size_t i = 0; i < N; ++i) l.block[i] = Self().Load(in + kBlockBytes * i);
    return l;
  }
  template <std::size_t N>
  Lanes<N> LoadLanesAfter(const auto& first, const U8* in) const {
    Lanes<N> l;
    l.block[0] = first;
    for (std::size_t i = 1; i < N; ++i) l.block[i] = Self().Load(in + kBlockBytes * (i - 1));
    return l;
  }
  template <std::size_t N>
  Lanes<N> CounterLanes(const Counter128& counter) const {
    Lanes<N> l;
    U8 bytes[kBlockBytes];
    for (std::size_t i = 0; i < N; ++i) {
      counter.Plus(i).Store(bytes);
      l.block[i] = Self().Load(bytes);
    }
    return l;
  }
  template <std::size_t N>
  void StoreLanes(U8* out, const Lanes<N>& l) const {
    for (std::size_t i = 0; i < N; ++i) Self().Store(out + kBlockBytes * i, l.block[i]);
  }
  template <std::size_t N>
  Lanes<N> XorLanes(const Lanes<N>& a, const Lanes<N>& b) const {
    Lanes<N> l;
    for (std::size_t i = 0; i < N; ++i) l.block[i] = Self().Xor(a.block[i], b.block[i]);
    return l;
  }
  template <std::size_t N>
  void EncryptLanes(Lanes<N>& l) const {
    for (std::size_t i = 0; i < N; ++i) l.block[i] = Self().Encrypt(l.block[i]);
  }
  template <std::size_t N>
  void DecryptLanes(Lanes<N>& l) const {
    for (std::size_t i = 0; i < N; ++i) l.block[i] = Self().Decrypt(l.block[i]);
  }

 private:
  const D& Self() const { return static_cast<const D&>(*this); }
};

// Calls step(n, in, out) over `blocks` blocks, n an integral constant: steps
// of kWide blocks while they fill, then the rest one block at a time.
template <std::size_t kWide, class Step>
inline void InSteps(std::size_t blocks, const U8* in, U8* out, Step&& step) {
  std::size_t b = 0;
  for (; b + kWide <= blocks; b += kWide) {
    step(std::integral_constant<std::size_t, kWide>{}, in + kBlockBytes * b, out + kBlockBytes * b);
  }
  for (; b < blocks; ++b) {
    step(std::integral_constant<std::size_t, 1>{}, in + kBlockBytes * b, out + kBlockBytes * b);
  }
}

// ---- the raw block operation ----

// Each block on its own, no chaining: the raw block operation, behind
// EncipherBlock and DecipherBlock, which take one block at a time.
template <bool kEncipher>
struct ECB {
  template <class P>
  static void Run(const P& p, const U8* in, U8* out, std::size_t blocks, U8* /*cv*/) {
    for (std::size_t b = 0; b < blocks; ++b) {
      const auto x = p.Load(in + kBlockBytes * b);
      p.Store(out + kBlockBytes * b, kEncipher ? p.Encrypt(x) : p.Decrypt(x));
    }
  }
};
using EncipherECB = ECB<true>;
using DecipherECB = ECB<false>;

// ---- the serial modes: each block needs the one before it ----

// Where the input block joins a serial mode's chain.
enum class Feed { BeforeCipher, AfterCipher, IntoOutputOnly };

template <Feed kFeed>
struct Serial {
  template <class P>
  static void Run(const P& p, const U8* in, U8* out, std::size_t blocks, U8* cv) {
    auto chain = p.Whiten(p.Load(cv));
    for (std::size_t b = 0; b < blocks; ++b, in += kBlockBytes, out += kBlockBytes) {
      const auto x = p.Load(in);
      chain = p.EncryptWhitened(kFeed == Feed::BeforeCipher ? p.Xor(chain, x) : chain,
                                kFeed == Feed::AfterCipher ? x : p.Zero());
      p.Store(out, kFeed == Feed::IntoOutputOnly ? p.Xor(p.Whiten(chain), x) : p.Whiten(chain));
    }
    p.Store(cv, p.Whiten(chain));
  }
};
// C_i = E(P_i xor C_{i-1}).
using EncipherCBC = Serial<Feed::BeforeCipher>;
// C_i = E(C_{i-1}) xor P_i.
using EncipherCFB = Serial<Feed::AfterCipher>;
// O_i = E(O_{i-1}), out_i = in_i xor O_i; the same both ways.
using OFB = Serial<Feed::IntoOutputOnly>;

// CFB 8-bit: one block encryption per byte; the register shifts one byte
// towards the front and takes in the ciphertext byte.
template <bool kEncipher>
struct CFB8 {
  template <class P>
  static void Run(const P& p, const U8* in, U8* out, std::size_t size, U8* cv) {
    auto shift = p.Load(cv);
    for (std::size_t i = 0; i < size; ++i) {
      const U8 k = p.FirstByte(p.Encrypt(shift));
      const U8 c = kEncipher ? static_cast<U8>(in[i] ^ k) : in[i];
      out[i] = kEncipher ? c : static_cast<U8>(c ^ k);
      shift = p.ShiftIn(shift, c);
    }
    p.Store(cv, shift);
  }
};
using EncipherCFB8 = CFB8<true>;
using DecipherCFB8 = CFB8<false>;

// ---- the parallel modes: the block operations are independent ----

// Decryption of the chained modes, where every ciphertext block is known:
// CBC: P_i = D(C_i) xor C_{i-1}; CFB: P_i = E(C_{i-1}) xor C_i.
template <bool kCBC>
struct DecipherChained {
  template <class P>
  static void Run(const P& p, const U8* in, U8* out, std::size_t blocks, U8* cv) {
    auto chain = p.Load(cv);
    InSteps<P::kLanes>(blocks, in, out, [&](auto n, const U8* i, U8* o) {
      auto cipher = p.template LoadLanes<n>(i);
      auto previous = p.template LoadLanesAfter<n>(chain, i);
      chain = p.Load(i + kBlockBytes * (n - 1));
      kCBC ? p.DecryptLanes(cipher) : p.EncryptLanes(previous);
      p.StoreLanes(o, p.XorLanes(cipher, previous));
    });
    p.Store(cv, chain);
  }
};
using DecipherCBC = DecipherChained<true>;
using DecipherCFB = DecipherChained<false>;

// out_i = in_i xor E(T + i); the same both ways.
struct CTR {
  template <class P>
  static void Run(const P& p, const U8* in, U8* out, std::size_t blocks, U8* cv) {
    Counter128 counter = Counter128::Load(cv);
    InSteps<P::kLanes>(blocks, in, out, [&](auto n, const U8* i, U8* o) {
      auto x = p.template CounterLanes<n>(counter);
      counter = counter.Plus(n);
      p.EncryptLanes(x);
      p.StoreLanes(o, p.XorLanes(x, p.template LoadLanes<n>(i)));
    });
    counter.Store(cv);
  }
};

// ---- one implementation's kernels as a table ----

// The whole-block kernels, in the order of KernelTable.
enum class Kernel : std::uint8_t {
  EncipherECB,
  DecipherECB,
  EncipherCBC,
  DecipherCBC,
  EncipherCFB,
  DecipherCFB,
  OFB,
  CTR,
  EncipherCFB8,
  DecipherCFB8,
};
inline constexpr std::size_t kKernelCount = 10;

// The kernels of one implementation, indexed by Kernel. Entry<Mode>::Run
// builds the implementation's policy from its key and runs Mode with it; all
// entries of a table share one signature.
template <template <class> class Entry>
constexpr auto KernelTable() {
  constexpr std::array table{&Entry<EncipherECB>::Run,  &Entry<DecipherECB>::Run,
                             &Entry<EncipherCBC>::Run,  &Entry<DecipherCBC>::Run,
                             &Entry<EncipherCFB>::Run,  &Entry<DecipherCFB>::Run,
                             &Entry<OFB>::Run,          &Entry<CTR>::Run,
                             &Entry<EncipherCFB8>::Run, &Entry<DecipherCFB8>::Run};
  static_assert(table.size() == kKernelCount);
  return table;
}

}  // namespace quillbox::cipher::modes
