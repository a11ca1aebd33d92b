// The SHA-256 and SHA-1 compression functions (FIPS 180-4, 6.1.2 and 6.2.2),
// shared by the cipher components' hashes and by the hash library, which keep
// their own state handling and wiping; the initial values and the padding
// around them are in platform/sha_message.h.
//
// Each function compresses `blocks` consecutive 64-byte blocks at `data` into
// `state` (host-order words H0..H7, resp. H0..H4). The caller picks an
// implementation once, when it starts a message, through the Select functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillbox::platform {

using Sha256CompressFn = void (*)(std::uint32_t* state, const std::uint8_t* data,
                                  std::size_t blocks);
using Sha1CompressFn = void (*)(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);

void Sha256CompressPortable(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);
void Sha1CompressPortable(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);

// The SHA-NI versions; callable only where DetectedFeatures().shani (and SSE4.1) hold.
void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);
void Sha1CompressShaNi(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);

// The fastest implementation that UsableCpu() allows.
Sha256CompressFn SelectSha256Compress();
Sha1CompressFn SelectSha1Compress();

// "sha-ni" or "portable", for reporting which path runs.
const char* Sha256ImplementationName(Sha256CompressFn fn);
const char* Sha1ImplementationName(Sha1CompressFn fn);

}  // namespace quillbox::platform
