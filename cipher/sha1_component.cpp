/*
 * Binds the SHA-1 parameters to the shared hash component as one constant; the header's extern
 * declaration gives it the external linkage that other files need.
 */
#include "cipher/sha1_component.h"

#include "platform/sha_compress.h"
#include "platform/sha_message.h"

namespace quillbox::cipher {
namespace {

// FIPS 180 example digests (SHA-1 examples, "abc" and the 448-bit message).
constexpr std::uint8_t kAbc[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                   0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
// This message is 56 bytes: with the 0x80 byte and the 8-byte length it makes 65, so padding
// spills into a second 64-byte block.
constexpr std::uint8_t kMessage448[20] = {0x84, 0x98, 0x3e, 0x44, 0x1c, 0x3b, 0xd2,
                                          0x6e, 0xba, 0xae, 0x4a, 0xa1, 0xf9, 0x51,
                                          0x29, 0xe5, 0xe5, 0x46, 0x70, 0xf1};

}  // namespace

// Five 32-bit state words give the 20 digest bytes.
const TMdHashComponent::Variant kSha1Variant{2,
                                             "SHA1",
                                             5,
                                             platform::kSha1InitialHash,
                                             platform::SelectSha1Compress,
                                             platform::Sha1ImplementationName,
                                             kAbc,
                                             kMessage448};

}  // namespace quillbox::cipher
