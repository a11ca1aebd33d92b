/*
 * Converts a document's text between the editor's UTF-8 and the two-byte units that get encrypted,
 * and judges on the way back whether the bytes can be real text. Writing widens the text, lays it
 * out byte by byte in a fixed order whatever the machine's own, and wipes the intermediate copy.
 * Decoding reverses this and runs every code point past the suspect ranges. A failed check only
 * sets a flag: the text is still returned, so the caller decides what to tell the user.
 */
#include "containers/document_text.h"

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

// A code point that ordinary text never holds.
bool IsSuspect(char32_t c) {
  if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
  if (c >= 0x7F && c <= 0x9F) return true;      // DEL and C1 controls
  if (c >= 0xE000 && c <= 0xF8FF) return true;  // private use
  if (c >= 0xF0000) return true;                // private-use planes
  if (c >= 0xFDD0 && c <= 0xFDEF) return true;  // non-characters
  return (c & 0xFFFE) == 0xFFFE;                // U+xxFFFE, U+xxFFFF
}

bool IsCleanUtf16(const std::u16string& units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // The low unit is consumed here, so the loop does not meet it again as unpaired. D83D DE00
      // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return false;
    }
    if (IsSuspect(c)) return false;
  }
  return true;
}

}  // namespace

void WriteDocumentPlaintext(const std::string& text, platform::MemoryStream& plain) {
  std::u16string units = platform::Utf8ToUtf16(text);
  plain.Clear();
  plain.SetSize(units.size() * 2);
  std::uint8_t* out = plain.Data();
  for (std::size_t i = 0; i < units.size(); ++i) {
    out[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  // This copy is plaintext too, so it is wiped before its memory is released.
  platform::secure_zero(units.data(), units.size() * sizeof(char16_t));
  plain.SetPosition(0);
}

DecodedDocument DecodeDocumentPlaintext(const std::uint8_t* data, std::size_t size) {
  // The halving rounds down: 5 bytes give 2 units, and the read of data[2 * i + 1] stays inside
  // the input.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  DecodedDocument decoded;
  decoded.clean = size % 2 == 0 && IsCleanUtf16(units);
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
    // Skips the LF of a pair, so "a\r\n\rb" becomes "a\n\nb", not three breaks.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace quillbox::containers
