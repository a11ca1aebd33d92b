// Telling a decrypted file from the noise a wrong password gives. Containers
// carry no check value, so this is a judgement on the plaintext itself: noise
// is not mostly text, starts with no known file signature, and its byte counts
// are those of uniform random bytes. Real files fail at least one of these:
// text is text, compressed and media formats announce themselves, and other
// binary data is far from uniform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillbox::containers {

// How much of the start of a file the check looks at.
inline constexpr std::size_t kRandomCheckSample = 64 * 1024;
// Below this many bytes the check never answers true.
inline constexpr std::size_t kRandomCheckMinimum = 16;

bool LooksLikeRandomData(const std::vector<std::uint8_t>& sample);

// The parts of the judgement, for measuring it.
bool IsMostlyText(const std::vector<std::uint8_t>& sample);
bool HasKnownSignature(const std::vector<std::uint8_t>& sample);
double ChiSquareUniform(const std::vector<std::uint8_t>& sample);

}  // namespace quillbox::containers
