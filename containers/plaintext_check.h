// Judging a decrypted file by its own bytes. Containers carry no check value,
// so the only sign of the right password is the plaintext: a wrong password
// yields uniform noise. The verdict has three answers, because most files
// cannot be proven right but a removed container cannot be brought back:
//  - Verified: the sample passed a check that uniform random bytes pass with
//    probability below 2^-40 (a strong file signature with its structure, a
//    gzip or zlib stream that decodes cleanly, or enough well-formed text).
//    Only this verdict allows removing the container.
//  - Noise: the sample is not text, carries no file signature (not even a
//    weak one), and its byte values and the steps between neighbours are
//    spread like uniform random bytes: most likely a wrong password.
//  - Unverified: neither, e.g. a short file, short text, a random-looking key
//    file, or a compressed format without a signature that proves enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillbox::containers {

enum class PlaintextVerdict { Verified, Unverified, Noise };

// How much of the start of a file the check looks at.
inline constexpr std::size_t kPlaintextSample = 64 * 1024;
// Below this many bytes the statistics are too coarse to call anything noise.
inline constexpr std::size_t kNoiseMinimum = 16;
// From this many bytes on, mostly-text counts as verification: uniform random
// samples of any length from here on are mostly text with probability below
// 2^-40 (2^-40.7 at 61 bytes; 60 bytes give 2^-39.8). The test recomputes
// this exactly over the text counter's states.
inline constexpr std::size_t kTextMinimum = 61;

// `sample` is the first min(fileSize, kPlaintextSample) bytes of the output;
// `fileSize` tells whether the sample is the whole file, which decides
// whether a compressed stream must end inside it.
PlaintextVerdict CheckPlaintext(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize);

// The parts of the judgement, for measuring and testing it.

// The format whose check verified the sample ("text", "gzip", "png", ...), or
// empty when none did.
std::string_view VerifiedFormat(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize);
// Bytes of well-formed UTF-8 text, counted greedily from the start: printable
// ASCII, tab, LF, CR, and whole multi-byte sequences (lead C2..F4 and its
// continuation bytes). A failed sequence skips its lead byte only.
std::size_t TextByteCount(const std::vector<std::uint8_t>& sample);
// At least 90 % of the sample is text.
bool IsMostlyText(const std::vector<std::uint8_t>& sample);
// Pearson's statistic of the byte values, and of the steps between
// neighbouring bytes (b[i+1] - b[i] mod 256), against a uniform spread. The
// second one exposes ordered data whose values alone look evenly spread.
double ChiSquareUniform(const std::vector<std::uint8_t>& sample);
double ChiSquareOfSteps(const std::vector<std::uint8_t>& sample);

// A fixed-position signature: at each position the set of allowed byte
// values (a string of them). The chance that uniform random bytes match is
// the product of |set| / 256 over the positions.
struct SignaturePattern {
  std::string_view format;
  std::size_t offset;
  std::vector<std::string_view> positions;
};
// The signatures that verify a sample on their own; each is worth more than
// 40 bits.
const std::vector<SignaturePattern>& StrongSignatures();
// -log2 of the chance that uniform random bytes match `pattern`.
double PatternBits(const SignaturePattern& pattern);

}  // namespace quillbox::containers
