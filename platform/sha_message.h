// What SHA-1 and SHA-256 put around their compression functions
// (platform/sha_compress.h): the initial hash values and the padding that
// closes a message (FIPS 180-4). The cipher components and the hash library
// both build on these and keep their own buffering and state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillbox::platform {

// H(0) of FIPS 180-4, 5.3.3 and 5.3.1, as host-order words.
inline constexpr std::uint32_t kSha256InitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
inline constexpr std::uint32_t kSha1InitialHash[5] = {0x67452301, 0xefcdab89, 0x98badcfe,
                                                      0x10325476, 0xc3d2e1f0};

// The longest padding: the 0x80 byte, 63 zero bytes and the length field.
inline constexpr std::size_t kShaMaxPadding = 72;

// FIPS 180-4, 5.1.1, the same for SHA-1 and SHA-256: writes to `pad` the bytes
// that close a message of `messageBytes` bytes (0x80, zeros, then the length
// in bits as a 64-bit big-endian number) and returns how many there are, 9 to
// 72: just enough to end the message on a 64-byte block boundary.
std::size_t ShaPadding(std::uint64_t messageBytes, std::uint8_t (&pad)[kShaMaxPadding]);

}  // namespace quillbox::platform
