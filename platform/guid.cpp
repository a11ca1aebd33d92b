/*
 * Turns 16 random bytes into braced GUID text, with the version and variant bits fixed before
 * formatting.
 */
#include "platform/guid.h"

#include <cstdint>

#include "platform/secure_random.h"

namespace quillbox::platform {

std::string NewGuidText() {
  std::uint8_t bytes[16];
  SecureRandomBytes(bytes, sizeof bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4 (RFC 4122)
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text + "}";
}

}  // namespace quillbox::platform
