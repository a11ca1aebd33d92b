#include "platform/cpu_features.h"

#include <cpuid.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quillbox::platform {
namespace {

// The register state the operating system saves on a context switch (XCR0),
// or 0 where it offers no way to ask.
unsigned SavedState(unsigned leaf1Ecx) {
  if ((leaf1Ecx & bit_OSXSAVE) == 0) return 0;
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

CpuFeatures QueryCpuid() {
  CpuFeatures f;
  unsigned a = 0, b = 0, c = 0, d = 0;
  unsigned saved = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    f.aesni = (c & bit_AES) != 0;
    f.sse41 = (c & bit_SSE4_1) != 0;
    f.ssse3 = (c & bit_SSSE3) != 0;
    saved = SavedState(c);
    // The 256-bit registers are usable only when the system saves the SSE
    // and AVX state.
    f.ymm = (c & bit_AVX) != 0 && (saved & 0x6) == 0x6;
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    f.shani = (b & bit_SHA) != 0;
    f.avx2 = f.ymm && (b & bit_AVX2) != 0;
    f.vaes = f.ymm && (c & bit_VAES) != 0;
    // And the 512-bit ones when it also saves the opmask, ZMM_Hi256 and
    // Hi16_ZMM state.
    f.zmm = f.ymm && (b & bit_AVX512F) != 0 && (saved & 0xE0) == 0xE0;
  }
  return f;
}

bool SetInEnvironment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, "1") == 0;
}

std::atomic<bool>& PortableFlag() {
  static std::atomic<bool> flag{SetInEnvironment("QUILLBOX_PORTABLE")};
  return flag;
}

std::atomic<bool>& NoVaesFlag() {
  static std::atomic<bool> flag{SetInEnvironment("QUILLBOX_NO_VAES")};
  return flag;
}

}  // namespace

const CpuFeatures& DetectedFeatures() {
  static const CpuFeatures detected = QueryCpuid();
  return detected;
}

CpuFeatures UsableCpu() {
  if (PortableForced()) return CpuFeatures{};
  CpuFeatures usable = DetectedFeatures();
  if (NoVaesForced()) usable.vaes = false;
  return usable;
}

void ForcePortable(bool force) {
  PortableFlag().store(force, std::memory_order_relaxed);
}

bool PortableForced() {
  return PortableFlag().load(std::memory_order_relaxed);
}

void ForceNoVaes(bool force) {
  NoVaesFlag().store(force, std::memory_order_relaxed);
}

bool NoVaesForced() {
  return NoVaesFlag().load(std::memory_order_relaxed);
}

}  // namespace quillbox::platform
