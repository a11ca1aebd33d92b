// The operating system's cryptographically secure random source (getrandom),
// for salts, nonces and anything an attacker must not predict.
#pragma once

#include <cstddef>

namespace quillbox::platform {

// Fills `size` bytes at `data`; raises quillbox::Error if the source fails.
void SecureRandomBytes(void* data, std::size_t size);

}  // namespace quillbox::platform
