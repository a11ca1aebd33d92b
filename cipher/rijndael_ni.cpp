// The AES-NI kernels: the modes of cipher/block_modes.h on AesNiPolicy.
#include "cipher/rijndael_ni.h"

namespace quillbox::cipher::rijndael {
namespace {

// The mode templates carry no target of their own; flatten pulls them and the
// policy's intrinsics into this one function, which does.
template <class Mode>
struct AesNiEntry {
  QUILLBOX_AESNI __attribute__((flatten)) static void Run(const KeySchedule& ks,
                                                          const std::uint8_t* in, std::uint8_t* out,
                                                          std::size_t count, std::uint8_t* cv) {
    WithRounds(ks, [&](auto rounds) { Mode::Run(AesNiPolicy<rounds>(ks), in, out, count, cv); });
  }
};

}  // namespace

const Kernels kAesNiKernels = {"aes-ni", modes::KernelTable<AesNiEntry>()};

}  // namespace quillbox::cipher::rijndael
