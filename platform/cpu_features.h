// One place that knows what the processor offers. Fast paths ask here when a
// component is keyed or a hash is started, never per block.
#pragma once

namespace quillbox::platform {

struct CpuFeatures {
  bool aesni = false;  // AES-NI round instructions
  bool sse41 = false;
  bool ssse3 = false;
  bool shani = false;  // SHA-1 / SHA-256 extensions
  // These two only where the operating system also saves the 256-bit registers.
  bool avx2 = false;
  bool vaes = false;  // AES rounds on 256-bit registers, two blocks per instruction
  // Registers in use that the operating system saves: the 256-bit ones (AVX),
  // and the 512-bit ones with the sixteen more of them (AVX-512). Whatever
  // clears registers of secrets must clear these.
  bool ymm = false;
  bool zmm = false;
};

// What the processor reports (cpuid), read once.
const CpuFeatures& DetectedFeatures();

// What the fast paths may use: the detected features, or none at all while the
// portable code is forced (tests run every vector through both), or all but
// VAES while that is withheld. The environment variable QUILLBOX_PORTABLE=1
// forces the portable code from the start.
CpuFeatures UsableCpu();

// Forces (true) or releases (false) the portable implementations. Affects
// components keyed and hashes started afterwards.
void ForcePortable(bool force);
bool PortableForced();

// Withholds (true) or releases (false) VAES alone, so that AES takes its
// 128-bit AES-NI code on a processor that has both: tests and benchmarks run
// each path. The environment variable QUILLBOX_NO_VAES=1 withholds it from the
// start. Affects components keyed afterwards; the portable switch wins.
void ForceNoVaes(bool force);
bool NoVaesForced();

}  // namespace quillbox::platform
