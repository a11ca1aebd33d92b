#include "containers/format/document_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// UTF-16LE code units read straight from the plaintext's bytes.
char16_t UnitAt(const std::uint8_t* data, std::size_t index) {
  return static_cast<char16_t>(data[2 * index] | (data[2 * index + 1] << 8));
}

// Whether the four units from `index` on are all printable ASCII (U+0020 to
// U+007E): one UTF-8 byte each and every one a document character. Most of
// a document is such runs, and testing four units in one word lets the two
// passes below move through them at memory speed.
bool FourPrintableAscii(const std::uint8_t* data, std::size_t index) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr std::uint64_t lanes = 0x0001000100010001;
  std::uint64_t units = 0;
  std::memcpy(&units, data + 2 * index, sizeof units);
  // In each 16-bit lane: no high byte; adding 0xE0 carries into bit 8 only
  // from 0x20 up; adding 0x81 carries into it from 0x7F up.
  return (units & lanes * 0xFF00) == 0 &&
         ((units + lanes * 0xE0) & lanes * 0x100) == lanes * 0x100 &&
         ((units + lanes * 0x81) & lanes * 0x100) == 0;
}

// The code point that starts at unit `index` of `count` and how many units
// it takes; an unpaired surrogate is returned as itself, one unit long.
char32_t CodePointAt(const std::uint8_t* data, std::size_t count, std::size_t index,
                     std::size_t& units) {
  const char32_t c = UnitAt(data, index);
  units = 1;
  if (IsHighSurrogate(c) && index + 1 < count) {
    const char32_t next = UnitAt(data, index + 1);
    if (IsLowSurrogate(next)) {
      units = 2;
      return 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
    }
  }
  return c;
}

// What a code point becomes in the decoded text: a surrogate that stayed
// unpaired becomes U+FFFD.
char32_t Shown(char32_t c) {
  return IsHighSurrogate(c) || IsLowSurrogate(c) ? char32_t{0xFFFD} : c;
}

// The first pass over the plaintext: the decoded text's size, so that it is
// written once into a string of its final size, and whether every character
// is a document character.
struct PlaintextScan {
  std::size_t utf8Size = 0;
  bool clean = true;
};

PlaintextScan ScanPlaintext(const std::uint8_t* data, std::size_t count) {
  PlaintextScan scan;
  for (std::size_t i = 0; i < count;) {
    if (i + 4 <= count && FourPrintableAscii(data, i)) {
      scan.utf8Size += 4;
      i += 4;
      continue;
    }
    std::size_t units = 1;
    const char32_t c = CodePointAt(data, count, i, units);
    scan.clean = scan.clean && IsDocumentCharacter(c);
    scan.utf8Size += platform::Utf8Size(Shown(c));
    i += units;
  }
  return scan;
}

void WriteUtf8(const std::uint8_t* data, std::size_t count, char* out) {
  for (std::size_t i = 0; i < count;) {
    if (i + 4 <= count && FourPrintableAscii(data, i)) {
      for (std::size_t k = 0; k < 4; ++k) out[k] = static_cast<char>(data[2 * (i + k)]);
      out += 4;
      i += 4;
      continue;
    }
    std::size_t units = 1;
    out = platform::PutUtf8(Shown(CodePointAt(data, count, i, units)), out);
    i += units;
  }
}

using Carry = DocumentDecoder::Carry;

// One character of the decoded text, with its line break normalised: CR
// becomes LF, and the LF of a CR LF pair is dropped.
char* PutCharacter(char32_t c, char* out, Carry& carry) {
  carry.clean = carry.clean && IsDocumentCharacter(c);
  const bool secondOfPair = c == '\n' && carry.afterCr;
  carry.afterCr = c == '\r';
  if (secondOfPair) return out;
  return platform::PutUtf8(c == '\r' ? char32_t{'\n'} : Shown(c), out);
}

// One code unit: a high surrogate waits for the next unit, which pairs with
// it or leaves it unpaired.
char* PutUnit(char16_t unit, char* out, Carry& carry) {
  if (carry.highSurrogate != 0) {
    const char32_t high = carry.highSurrogate;
    carry.highSurrogate = 0;
    if (IsLowSurrogate(unit)) {
      return PutCharacter(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out, carry);
    }
    out = PutCharacter(high, out, carry);
  }
  if (IsHighSurrogate(unit)) {
    carry.highSurrogate = unit;
    return out;
  }
  return PutCharacter(unit, out, carry);
}

// Units that AsciiRun looks at together.
constexpr std::size_t kRunUnits = 16;

// How many of the kRunUnits units at `data`, from the first on, are
// printable ASCII or LF: one UTF-8 byte each, the same byte, and every one a
// document character. Most of a document is such runs, broken by a
// character beyond ASCII every few words, and this finds them at memory
// speed. The run's bytes are written at `out`; so may be up to kRunUnits
// bytes behind it, which the caller overwrites or wipes.
std::size_t AsciiRun(const std::uint8_t* data, char* out) {
#if defined(__SSE2__)
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16));
  // Saturated to bytes, a unit above U+00FF becomes 0x00 or 0xFF, and
  // neither passes below.
  const __m128i bytes = _mm_packus_epi16(first, second);
  // Compared as signed bytes, 0x80 and up are below 0x20.
  const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  const __m128i passes = _mm_or_si128(printable, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  return static_cast<std::size_t>(
      std::countr_one(static_cast<unsigned>(_mm_movemask_epi8(passes)) & 0xFFFFu));
#else
  std::size_t run = 0;
  for (; run < kRunUnits; ++run) {
    const char16_t unit = UnitAt(data, run);
    if ((unit < 0x20 || unit > 0x7E) && unit != '\n') break;
    out[run] = static_cast<char>(unit);
  }
  return run;
#endif
}

// Decodes `count` whole units at `out` (at most three bytes each, and three
// more for a surrogate left unpaired before them), returning the end; the
// kRunUnits bytes behind the end may hold bytes of the plaintext. The carry
// is worked on as a local copy: the writes through `out` could alias it
// otherwise, and each would reload it.
char* DecodeUnits(const std::uint8_t* data, std::size_t count, char* out, Carry& carried) {
  Carry carry = carried;
  for (std::size_t i = 0; i < count;) {
    // A run holds no CR, and an LF in it stands for itself unless a CR went
    // just before; a surrogate waiting for its pair is not followed by one.
    if (carry.highSurrogate == 0 && !carry.afterCr && i + kRunUnits <= count) {
      const std::size_t run = AsciiRun(data + 2 * i, out);
      out += run;
      i += run;
      if (run == kRunUnits) continue;
    }
    // What ended the run, or one of the last few units, the long way.
    out = PutUnit(UnitAt(data, i), out, carry);
    ++i;
  }
  carried = carry;
  return out;
}

// Units decoded into the text at a time: the room made for them (three
// bytes each) is zeroed first, and stays within the cache at this size.
constexpr std::size_t kUnitsAtATime = 16384;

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

// Straight from the plaintext's bytes to UTF-8, without a UTF-16 copy of
// the text in between (one copy fewer to read, write and wipe).
DecodedDocument DecodeDocumentPlaintext(const std::uint8_t* data, std::size_t size) {
  const std::size_t count = size / 2;
  const PlaintextScan scan = ScanPlaintext(data, count);
  DecodedDocument decoded;
  decoded.clean = size % 2 == 0 && scan.clean;
  decoded.text.resize(scan.utf8Size);
  WriteUtf8(data, count, decoded.text.data());
  return decoded;
}

DocumentDecoder::DocumentDecoder(std::uint64_t plainSize) {
  // Every unit gives at most three bytes (a pair's four come from two), and
  // an unpaired surrogate held over from one piece is written with the next.
  text_.reserve(static_cast<std::size_t>(plainSize / 2 * 3 + 3));
}

DocumentDecoder::~DocumentDecoder() {
  platform::secure_zero(text_);
  platform::secure_zero(&carry_, sizeof carry_);
}

void DocumentDecoder::Add(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  if (carry_.oddByte) {
    std::uint8_t unit[2] = {carry_.lowByte, data[0]};
    carry_.oddByte = false;
    carry_.lowByte = 0;
    AddUnits(unit, 1);
    platform::secure_zero(unit, sizeof unit);
    ++data;
    --size;
  }
  AddUnits(data, size / 2);
  if (size % 2 != 0) {
    carry_.oddByte = true;
    carry_.lowByte = data[size - 1];
  }
}

// The text grows within the room reserved for it: it is never moved, and
// nothing but zeros lies past its end.
void DocumentDecoder::AddUnits(const std::uint8_t* data, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const std::size_t units = std::min(count - done, kUnitsAtATime);
    const std::size_t at = text_.size();
    const std::size_t room = 3 * units + 3;
    text_.resize(at + room);
    char* end = DecodeUnits(data + 2 * done, units, text_.data() + at, carry_);
    const auto size = static_cast<std::size_t>(end - text_.data());
    platform::secure_zero(end, std::min(kRunUnits, at + room - size));
    text_.resize(size);
    done += units;
  }
}

DecodedDocument DocumentDecoder::Finish() {
  if (carry_.highSurrogate != 0) {
    const std::size_t at = text_.size();
    text_.resize(at + 3);
    Carry carry = carry_;
    carry.highSurrogate = 0;
    const char* end = PutCharacter(carry_.highSurrogate, text_.data() + at, carry);
    carry_ = carry;
    text_.resize(static_cast<std::size_t>(end - text_.data()));
  }
  DecodedDocument decoded;
  decoded.clean = carry_.clean && !carry_.oddByte;
  decoded.text = std::move(text_);
  // A short text was copied out of the string's own inline room, not moved.
  platform::secure_zero(text_.data(), text_.capacity());
  text_.clear();
  platform::secure_zero(&carry_, sizeof carry_);
  carry_ = Carry{};
  return decoded;
}

std::string NormaliseLineBreaks(const std::string& text) {
  return NormaliseLineBreaks(std::string(text));
}

std::string NormaliseLineBreaks(std::string&& text) {
  const auto* firstCr = static_cast<const char*>(std::memchr(text.data(), '\r', text.size()));
  if (firstCr == nullptr) return std::move(text);
  // The text only shrinks: each character is written at or before where it
  // was read.
  std::size_t to = firstCr - text.data();
  for (std::size_t from = to; from < text.size(); ++from) {
    if (text[from] != '\r') {
      text[to++] = text[from];
      continue;
    }
    text[to++] = '\n';
    if (from + 1 < text.size() && text[from + 1] == '\n') ++from;
  }
  platform::secure_zero(text.data() + to, text.size() - to);
  text.resize(to);
  return std::move(text);
}

}  // namespace quillbox::containers
