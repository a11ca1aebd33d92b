#include "platform/secure_zero.h"

#include <alloca.h>
#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include "platform/cpu_features.h"

namespace quillbox::platform {

void secure_zero(void* data, std::size_t size) {
  if (size == 0) return;
  explicit_bzero(data, size);
}

void secure_fill(void* data, std::size_t size, std::uint8_t value) {
  if (size == 0) return;
  memset(data, value, size);
  // The barrier tells the compiler the bytes are read afterwards, so the
  // memset above is not removed as a dead store.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

void secure_zero_vector_registers() {
  // What the processor has, not what the fast paths may use: a register in
  // use holds what it holds whatever the switches say.
  const CpuFeatures& state = DetectedFeatures();
  if (state.zmm) {
    // The compiler never uses these without AVX-512 code generation, but the
    // C library's string functions do.
    __asm__ __volatile__(
        "vpxord %%zmm16, %%zmm16, %%zmm16\n\tvpxord %%zmm17, %%zmm17, %%zmm17\n\t"
        "vpxord %%zmm18, %%zmm18, %%zmm18\n\tvpxord %%zmm19, %%zmm19, %%zmm19\n\t"
        "vpxord %%zmm20, %%zmm20, %%zmm20\n\tvpxord %%zmm21, %%zmm21, %%zmm21\n\t"
        "vpxord %%zmm22, %%zmm22, %%zmm22\n\tvpxord %%zmm23, %%zmm23, %%zmm23\n\t"
        "vpxord %%zmm24, %%zmm24, %%zmm24\n\tvpxord %%zmm25, %%zmm25, %%zmm25\n\t"
        "vpxord %%zmm26, %%zmm26, %%zmm26\n\tvpxord %%zmm27, %%zmm27, %%zmm27\n\t"
        "vpxord %%zmm28, %%zmm28, %%zmm28\n\tvpxord %%zmm29, %%zmm29, %%zmm29\n\t"
        "vpxord %%zmm30, %%zmm30, %%zmm30\n\tvpxord %%zmm31, %%zmm31, %%zmm31" ::
            : "memory");
  }
  if (state.ymm) {
    // Clears the sixteen registers whole (all 512 bits where there are).
    __asm__ __volatile__("vzeroall" ::
                             : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                               "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15",
                               "memory");
    return;
  }
  __asm__ __volatile__(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
      "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
      "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
      "pxor %%xmm15, %%xmm15" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
}

// Not inlined, so that the area lies below the caller's frame, where the
// returned calls had theirs.
[[gnu::noinline]] void secure_zero_stack(std::size_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    size = std::min<std::size_t>(size, limit.rlim_cur / 2);
  }
  void* area = alloca(size);
  secure_zero(area, size);
  // Last, since wiping may pass bytes through them: whatever saves every
  // register on the stack later (a symbol bound lazily at exit, a signal)
  // would otherwise write their text back.
  secure_zero_vector_registers();
}

}  // namespace quillbox::platform
