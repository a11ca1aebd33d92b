// Conversions between UTF-8 (std::string) and UTF-16 (std::u16string).
// Neither raises: whatever does not form a valid character becomes U+FFFD,
// one per maximal ill-formed subpart (Unicode 15, section 3.9), so callers can
// hand the result to a text box as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbox::platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The one UTF-8 encoder, for callers that write into memory of their own.
// One code point (not a surrogate): its size, and its bytes written at `out`,
// returning the end.
constexpr std::size_t Utf8Size(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}
inline char* PutUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}
// UTF-16 text as Utf16ToUtf8 gives it: its size, and its bytes written at
// `out` (exactly that many), returning the end.
std::size_t Utf8Size(std::u16string_view text);
char* PutUtf8(std::u16string_view text, char* out);

// The bytes are well-formed UTF-8 (no overlongs, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace quillbox::platform
