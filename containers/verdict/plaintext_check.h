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

// The parts of the judgement, one job to a file, for measuring and testing it.
#include "containers/verdict/plaintext_compressed.h"
#include "containers/verdict/plaintext_jpeg.h"
#include "containers/verdict/plaintext_signatures.h"
#include "containers/verdict/plaintext_statistics.h"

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
// A document's plaintext (UTF-16LE) opens clean under a wrong password when
// every 16-bit unit of the noise forms a character a document may hold
// (IsDocumentCharacter): 56,994 of the 65,536 single units do, and a
// surrogate pair now and then, so noise of n units opens clean with a chance
// of about 0.87^n. From this many bytes (160 units) on that chance is below
// 2^-32 (2^-32.2; 159 units give 2^-31.97); below it, clean text does not
// show the password right, and a shorter document's text never replaces a
// file. The test recomputes this exactly over every unit and pair.
inline constexpr std::size_t kDocumentCleanMinimum = 320;

// `sample` is the first min(fileSize, kPlaintextSample) bytes of the output;
// `fileSize` tells whether the sample is the whole file, which decides
// whether a compressed stream must end inside it.
PlaintextVerdict CheckPlaintext(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize);

// The format whose check verified the sample ("text", "gzip", "png", ...), or
// empty when none did.
std::string_view VerifiedFormat(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize);

}  // namespace quillbox::containers
