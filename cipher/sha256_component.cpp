/*
 * Describes SHA-256 to the shared hash component in one constant, which the header's class takes
 * as its template argument; the compression selector is passed uncalled, so no implementation is
 * chosen here.
 */
#include "cipher/sha256_component.h"

#include "platform/sha_compress.h"
#include "platform/sha_message.h"

namespace quillbox::cipher {
namespace {

// FIPS 180 example digests (SHA-256 examples, "abc" and the 448-bit message).
constexpr std::uint8_t kAbc[32] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                   0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                   0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
constexpr std::uint8_t kMessage448[32] = {
    0x24, 0x8d, 0x6a, 0x61, 0xd2, 0x06, 0x38, 0xb8, 0xe5, 0xc0, 0x26, 0x93, 0x0c, 0x3e, 0x60, 0x39,
    0xa3, 0x3c, 0xe4, 0x59, 0x64, 0xff, 0x21, 0x67, 0xf6, 0xec, 0xed, 0xd4, 0x19, 0xdb, 0x06, 0xc1};

}  // namespace

// Eight 32-bit state words give the 32 digest bytes. Both example arrays have the same type, so
// swapping them would still compile: keep "abc" before the 448-bit message.
const TMdHashComponent::Variant kSha256Variant{28,
                                               "SHA256",
                                               8,
                                               platform::kSha256InitialHash,
                                               platform::SelectSha256Compress,
                                               platform::Sha256ImplementationName,
                                               kAbc,
                                               kMessage448};

}  // namespace quillbox::cipher
