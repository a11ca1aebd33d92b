// Whether a decrypted file proves its password right. (Interim form: the
// strong checks replace it.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillbox::containers {

inline constexpr std::size_t kPlaintextSample = 64 * 1024;

enum class PlaintextVerdict { Verified, Unverified, Noise };

PlaintextVerdict CheckPlaintext(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize);

}  // namespace quillbox::containers
