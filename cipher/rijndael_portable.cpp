// Table-driven AES on four 32-bit column words: each full round is sixteen
// lookups in the shared round tables, the last round takes bytes of the
// S-box. The round count is a template parameter so every round is unrolled.
#include <type_traits>

#include "cipher/rijndael_kernels.h"
#include "cipher/rijndael_tables.h"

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

// The table-driven rounds as a block policy of cipher/block_modes.h. The
// lookups leave nothing to interleave, so its lanes are single blocks.
template <unsigned kRounds>
class PortablePolicy : public modes::BlockwisePolicy<PortablePolicy<kRounds>> {
 public:
  using Block = State;
  static constexpr std::size_t kLanes = 1;

  explicit PortablePolicy(const KeySchedule& ks) : ks_(ks) {}

  static State Load(const std::uint8_t* p) { return rijndael::Load(p); }
  static void Store(std::uint8_t* p, const State& s) { rijndael::Store(p, s); }
  static State Xor(const State& a, const State& b) { return rijndael::Xor(a, b); }
  State Encrypt(const State& s) const { return rijndael::Encrypt<kRounds>(ks_, s); }
  State Decrypt(const State& s) const { return rijndael::Decrypt<kRounds>(ks_, s); }
  // Column words hold bytes in memory order, so the first byte is the lowest.
  static std::uint8_t FirstByte(const State& s) { return static_cast<std::uint8_t>(s.w0); }
  static State ShiftIn(const State& s, std::uint8_t c) {
    return {s.w0 >> 8 | s.w1 << 24, s.w1 >> 8 | s.w2 << 24, s.w2 >> 8 | s.w3 << 24,
            s.w3 >> 8 | std::uint32_t{c} << 24};
  }

 private:
  const KeySchedule& ks_;
};

}  // namespace

const Kernels kPortableKernels = {"portable",
                                  modes::KernelTable<KernelsOf<PortablePolicy>::Entry>()};

}  // namespace quillbox::cipher::rijndael
