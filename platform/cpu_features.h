// One place that knows what the processor offers. Fast paths ask here when a
// component is keyed or a hash is started, never per block.
#pragma once

namespace quillbox::platform {

struct CpuFeatures {
  bool aesni = false;  // AES-NI round instructions
  bool sse41 = false;
  bool ssse3 = false;
  bool shani = false;  // SHA-1 / SHA-256 extensions
};

// What the processor reports (cpuid), read once.
const CpuFeatures& DetectedFeatures();

// What the fast paths may use: the detected features, or none at all while the
// portable code is forced (tests run every vector through both). The
// environment variable QUILLBOX_PORTABLE=1 forces it from the start.
CpuFeatures UsableCpu();

// Forces (true) or releases (false) the portable implementations. Affects
// components keyed and hashes started afterwards.
void ForcePortable(bool force);
bool PortableForced();

}  // namespace quillbox::platform
