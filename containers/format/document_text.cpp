#include "containers/format/document_text.h"

#include <utility>

#include "platform/secure_zero.h"
#include "platform/utf.h"

namespace quillbox::containers {
namespace {

bool IsHighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The first code point in `units` that IsDocumentCharacter refuses (an
// unpaired surrogate counts as one), with its index; nothing when there is none.
std::optional<std::pair<std::size_t, char32_t>> FirstForeign(const std::u16string& units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::size_t at = i;
    char32_t c = units[i];
    if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return std::pair{at, c};
    }
    if (!IsDocumentCharacter(c)) return std::pair{at, c};
  }
  return std::nullopt;
}

std::string Hex(char32_t c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // At least four digits, as the standard writes code points.
  for (int place = 0; place < 4 || c != 0; ++place, c >>= 4)
    out.insert(out.begin(), digits[c & 0xF]);
  return "U+" + out;
}

}  // namespace

bool IsDocumentCharacter(char32_t c) {
  // ESC starts the colour sequences of coloured logs and form feed divides
  // the pages of older text; both are common in text people keep. Allowing
  // them costs the wrong-password check 2 of the 65,536 values a noise unit
  // can take, against the 8,500 or so it still refuses.
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' || c == 0x1B || c == '\f';
  if (c >= 0x7F && c <= 0x9F) return false;      // DEL and C1 controls
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // surrogates are halves, not characters
  if (c >= 0xE000 && c <= 0xF8FF) return false;  // private use
  if (c >= 0xF0000) return false;                // private-use planes
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;  // non-characters
  return (c & 0xFFFE) != 0xFFFE;                 // U+xxFFFE, U+xxFFFF
}

std::optional<ForeignCharacter> FirstForeignCharacter(const std::string& text) {
  std::u16string units = platform::Utf8ToUtf16(text);
  const auto found = FirstForeign(units);
  std::optional<ForeignCharacter> foreign;
  if (found) {
    foreign = ForeignCharacter{found->second, 1};
    for (std::size_t i = 0; i < found->first; ++i) foreign->line += units[i] == u'\n';
  }
  platform::secure_zero(units.data(), units.size() * sizeof(char16_t));
  return foreign;
}

std::string Describe(const ForeignCharacter& foreign) {
  const char32_t c = foreign.code;
  const char* kind = "a non-character";
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    kind = "a control character";
  } else if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) {
    kind = "a private-use character";
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    kind = "half of a surrogate pair";
  }
  return Hex(c) + " (" + kind + ") on line " + std::to_string(foreign.line);
}

void WriteDocumentPlaintext(const std::string& text, platform::MemoryStream& plain) {
  std::u16string units = platform::Utf8ToUtf16(text);
  plain.Clear();
  plain.SetSize(units.size() * 2);
  std::uint8_t* out = plain.Data();
  for (std::size_t i = 0; i < units.size(); ++i) {
    out[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  platform::secure_zero(units.data(), units.size() * sizeof(char16_t));
  plain.SetPosition(0);
}

DecodedDocument DecodeDocumentPlaintext(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  DecodedDocument decoded;
  decoded.clean = size % 2 == 0 && !FirstForeign(units);
  decoded.text = platform::Utf16ToUtf8(units);
  platform::secure_zero(units.data(), units.size() * sizeof(char16_t));
  return decoded;
}

std::string NormaliseLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace quillbox::containers
