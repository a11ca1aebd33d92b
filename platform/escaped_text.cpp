#include "platform/escaped_text.h"

#include <cstdint>
#include <cstdio>

namespace quillbox::platform {
namespace {

// The length of the well-formed UTF-8 character at text[i] (no overlongs,
// surrogates or values past U+10FFFF), or 0; its value in `value`.
std::size_t CharacterAt(std::string_view text, std::size_t i, char32_t& value) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  std::size_t extra = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i - 1 < extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto byte = static_cast<std::uint8_t>(text[i + k]);
    if (byte < low || byte > high) return 0;
    low = 0x80, high = 0xBF;
    value = (value << 6) | (byte & 0x3F);
  }
  return extra + 1;
}

// Characters that would break a line or reorder it: C1 controls (U+0085 is a
// line break to some), the line and paragraph separators (a text box breaks
// its line there), and the bidirectional marks, embeddings, overrides and
// isolates.
bool ShownAsCodePoint(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Hex(const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// How the character at text[i] is shown, and how many bytes it takes.
std::string Piece(std::string_view text, std::size_t i, std::size_t& length) {
  char32_t c = 0;
  length = CharacterAt(text, i, c);
  if (length == 0) {
    length = 1;
    return Hex("\\x%02x", static_cast<std::uint8_t>(text[i]));
  }
  switch (c) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return Hex("\\x%02x", static_cast<unsigned>(c));
  if (ShownAsCodePoint(c)) return Hex("\\u%04x", static_cast<unsigned>(c));
  return std::string(text.substr(i, length));
}

bool ReadsAsEscape(const std::string& next) {
  if (next.empty()) return false;
  switch (next[0]) {
    case '\\':
    case 'n':
    case 't':
    case 'r':
    case 'x':
    case 'u':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); i += length) {
    const std::string piece = Piece(text, i, length);
    out += piece;
    if (piece != "\\" || i + 1 == text.size()) continue;
    std::size_t nextLength = 0;
    if (ReadsAsEscape(Piece(text, i + 1, nextLength))) out += '\\';
  }
  return out;
}

}  // namespace quillbox::platform
