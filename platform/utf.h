// Conversions between UTF-8 (std::string) and UTF-16 (std::u16string).
// Neither raises: whatever does not form a valid character becomes U+FFFD,
// one per maximal ill-formed subpart (Unicode 15, section 3.9), so callers can
// hand the result to a text box as it is.
#pragma once

#include <string>
#include <string_view>

namespace quillbox::platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The bytes are well-formed UTF-8 (no overlongs, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace quillbox::platform
