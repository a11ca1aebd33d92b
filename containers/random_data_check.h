// Telling a decrypted file from the noise a wrong password gives. Containers
// carry no check value, so this is a judgement on the plaintext itself: noise
// is not mostly text, starts with no known file signature, and its byte values
// and the steps between neighbours are spread like uniform random bytes. Real files fail at least
// one of these: text is text, compressed and media formats announce themselves, and other binary
// data is far from uniform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillbox::containers {

// How much of the start of a file the check looks at.
inline constexpr std::size_t kRandomCheckSample = 64 * 1024;
// Below this many bytes the check never answers true.
inline constexpr std::size_t kRandomCheckMinimum = 16;

// `sample` is the start of the file. Compressed formats without a signature
// of their own (brotli) cannot be told from noise and count as noise: a kept
// container costs far less than one removed after a wrong password.
bool LooksLikeRandomData(const std::vector<std::uint8_t>& sample);

// The parts of the judgement, for measuring it.
bool IsMostlyText(const std::vector<std::uint8_t>& sample);
bool HasKnownSignature(const std::vector<std::uint8_t>& sample);
// Pearson's statistic of the byte values, and of the steps between
// neighbouring bytes (b[i+1] - b[i] mod 256), against a uniform spread. The
// second one exposes ordered data whose values alone look evenly spread.
double ChiSquareUniform(const std::vector<std::uint8_t>& sample);
double ChiSquareOfSteps(const std::vector<std::uint8_t>& sample);

}  // namespace quillbox::containers
