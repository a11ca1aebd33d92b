// The SHA-256 round constants, shared read-only by the portable and the
// SHA-NI compression (internal to platform/).
#pragma once

#include <cstdint>

namespace quillbox::platform {

// K0..K63 of FIPS 180-4, 4.2.2; 16-byte aligned so four words load as a vector.
extern const std::uint32_t kSha256K[64];

}  // namespace quillbox::platform
