// The interchangeable implementations of AES under TRijndael: one table of
// kernels per implementation (portable table-driven code, AES-NI, VAES),
// chosen once when the cipher is keyed. Each kernel runs one mode of
// cipher/block_modes.h over the whole blocks of a whole call, so there is no
// per-block dispatch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "cipher/block_modes.h"

namespace quillbox::cipher::rijndael {

// The expanded key. Row r of the encryption keys is round key r (FIPS-197
// 5.2); the decryption keys are those of the equivalent inverse cipher (5.3.5),
// also indexed by round. Only the first four words of a row are used with
// 16-byte blocks; words hold bytes in memory order (first byte lowest).
struct KeySchedule {
  std::uint32_t RoundCount = 0;  // 10, 12 or 14; 0 when not keyed
  alignas(16) std::uint32_t EncryptionRoundKeys[15][8] = {};
  alignas(16) std::uint32_t DecryptionRoundKeys[15][8] = {};
};

// Calls fn with the key's round count (10, 12 or 14) as a compile-time
// constant, so each implementation's rounds are unrolled for every key size.
template <typename Fn>
inline void WithRounds(const KeySchedule& ks, Fn&& fn) {
  switch (ks.RoundCount) {
    case 10:
      return fn(std::integral_constant<unsigned, 10>{});
    case 12:
      return fn(std::integral_constant<unsigned, 12>{});
    default:
      return fn(std::integral_constant<unsigned, 14>{});
  }
}

// A kernel of modes::Kernel on the expanded key: `count` blocks (CFB 8-bit:
// bytes), chaining value `cv`, as in cipher/block_modes.h.
using KernelFn = void (*)(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t count, std::uint8_t* cv);

struct Kernels {
  const char* name;
  std::array<KernelFn, modes::kKernelCount> kernels;  // indexed by modes::Kernel

  void Run(modes::Kernel kernel, const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
           std::size_t count, std::uint8_t* cv) const {
    kernels[static_cast<std::size_t>(kernel)](ks, in, out, count, cv);
  }
};

// The kernels of one implementation: every mode of cipher/block_modes.h run
// by Policy<rounds> for the key's round count.
template <template <unsigned> class Policy>
struct KernelsOf {
  template <class Mode>
  struct Entry {
    static void Run(const KeySchedule& ks, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t count, std::uint8_t* cv) {
      WithRounds(
          ks, [&](auto rounds) { Policy<rounds>::template RunMode<Mode>(ks, in, out, count, cv); });
    }
  };
};

extern const Kernels kPortableKernels;  // "portable"
extern const Kernels kAesNiKernels;     // "aes-ni"; only where the CPU has AES-NI and SSE4.1
extern const Kernels kVaesKernels;      // "vaes"; only where it also has VAES and AVX2

// The fastest implementation that platform::UsableCpu() allows.
const Kernels& SelectKernels();

}  // namespace quillbox::cipher::rijndael
