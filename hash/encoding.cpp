#include "hash/encoding.h"

namespace quillbox::hash {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point at `i`, advancing past it; unpaired surrogates give U+FFFD.
char32_t NextCodePoint(const std::u16string& text, std::size_t& i) {
  const char32_t c = text[i++];
  if (IsLowSurrogate(c)) return kReplacement;
  if (!IsHighSurrogate(c)) return c;
  if (i >= text.size() || !IsLowSurrogate(text[i])) return kReplacement;
  const char32_t low = text[i++];
  return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
}

std::size_t Utf8Length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

std::uint8_t* WriteUtf8(char32_t c, std::uint8_t* out) {
  const std::size_t length = Utf8Length(c);
  if (length == 1) {
    *out++ = static_cast<std::uint8_t>(c);
    return out;
  }
  static constexpr std::uint8_t kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t k = length - 1; k > 0; --k) {
    out[k] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  out[0] = static_cast<std::uint8_t>(kLeadMarks[length] | c);
  return out + length;
}

}  // namespace

const TEncoding* TEncoding::UTF8() {
  static const TUTF8Encoding shared;
  return &shared;
}

std::size_t TUTF8Encoding::GetByteCount(const std::u16string& text) const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) count += Utf8Length(NextCodePoint(text, i));
  return count;
}

void TUTF8Encoding::GetBytes(const std::u16string& text, std::uint8_t* output) const {
  for (std::size_t i = 0; i < text.size();) output = WriteUtf8(NextCodePoint(text, i), output);
}

}  // namespace quillbox::hash
