// Base64 with the standard alphabet of RFC 4648 (section 4), "=" padding and
// no line breaks, as the cipher text operations use it.
#pragma once

#include <cstddef>
#include <string>

namespace quillbox::cipher {

// n bytes give 4 * ((n + 2) / 3) characters.
std::string Base64Encode(const void* data, std::size_t size);
inline std::string Base64Encode(const std::string& bytes) {
  return Base64Encode(bytes.data(), bytes.size());
}

// Decodes whole groups of four characters; the characters of an incomplete
// last group are ignored. A group gives two bytes when its fourth character is
// "=", one when its third is. Raises ECipher "Invalid base64 text" for a
// character outside the alphabet or a "=" in the first two places of a group.
std::string Base64Decode(const std::string& text);

}  // namespace quillbox::cipher
