#include "platform/cpu_features.h"

#include <cpuid.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quillbox::platform {
namespace {

CpuFeatures QueryCpuid() {
  CpuFeatures f;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    f.aesni = (c & bit_AES) != 0;
    f.sse41 = (c & bit_SSE4_1) != 0;
    f.ssse3 = (c & bit_SSSE3) != 0;
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    f.shani = (b & bit_SHA) != 0;
  }
  return f;
}

bool PortableFromEnvironment() {
  const char* v = std::getenv("QUILLBOX_PORTABLE");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

std::atomic<bool>& PortableFlag() {
  static std::atomic<bool> flag{PortableFromEnvironment()};
  return flag;
}

}  // namespace

const CpuFeatures& DetectedFeatures() {
  static const CpuFeatures detected = QueryCpuid();
  return detected;
}

CpuFeatures UsableCpu() {
  if (PortableFlag().load(std::memory_order_relaxed)) return CpuFeatures{};
  return DetectedFeatures();
}

void ForcePortable(bool force) { PortableFlag().store(force, std::memory_order_relaxed); }

bool PortableForced() { return PortableFlag().load(std::memory_order_relaxed); }

}  // namespace quillbox::platform
