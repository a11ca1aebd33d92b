// The plaintext of an encrypted text document: the editor's text as UTF-16
// code units, two bytes each, low byte first; no byte-order mark, no
// terminator. Documents from the Windows edition arrive with CR LF breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/memory_stream.h"

namespace quillbox::containers {

// Replaces `plain` with the UTF-16LE bytes of the UTF-8 `text`.
void WriteDocumentPlaintext(const std::string& text, platform::MemoryStream& plain);

// Whether a code point may stand in a document: what text holds, tab, LF,
// CR, ESC and form feed; not the other control characters (C0, DEL, C1),
// surrogate halves, private-use code points or non-characters. The one rule
// for both directions: a document opens clean exactly when every character
// in it passes, and text is sealed only when every character passes, so
// whatever is sealed opens clean. The characters it refuses are what makes a
// wrong password visible: about one 16-bit unit of noise in eight is one of
// them, so a wrong password's noise of 100 units passes for text about once
// in a million tries.
bool IsDocumentCharacter(char32_t c);

// The first character of a UTF-8 text that IsDocumentCharacter refuses, and
// the line it is on (counting LF breaks from 1).
struct ForeignCharacter {
  char32_t code = 0;
  std::size_t line = 1;
};
std::optional<ForeignCharacter> FirstForeignCharacter(const std::string& text);
// "U+001B (a control character) on line 3"
std::string Describe(const ForeignCharacter& foreign);

struct DecodedDocument {
  std::string text;  // UTF-8; whatever formed no character became U+FFFD
  // False when the bytes hold what no writer produces: an odd byte count,
  // or a character that IsDocumentCharacter refuses (an unpaired surrogate
  // among them). A wrong password nearly always gives some of these.
  bool clean = true;
};

// Decodes UTF-16LE bytes; an odd last byte is ignored.
DecodedDocument DecodeDocumentPlaintext(const std::uint8_t* data, std::size_t size);

// The editor's text of a plaintext that arrives in pieces (deciphered a
// piece at a time): exactly what DecodeDocumentPlaintext and then
// NormaliseLineBreaks give for the whole, whatever the pieces (a piece may
// end inside a code unit or a surrogate pair, or between CR and LF). The
// text is written once, into its final string, and nothing else of the
// plaintext is kept: what the decoder holds between pieces (at most a byte
// and a unit) is wiped as it goes.
class DocumentDecoder {
 public:
  // `plainSize` is the whole plaintext's size in bytes: the text's room is
  // reserved for the largest text it can decode to, so that the text is
  // never moved (and no copy of it left behind) as it grows. Only the part
  // written is ever touched.
  explicit DocumentDecoder(std::uint64_t plainSize);
  ~DocumentDecoder();
  DocumentDecoder(const DocumentDecoder&) = delete;
  DocumentDecoder& operator=(const DocumentDecoder&) = delete;

  // The next `size` bytes of the plaintext.
  void Add(const std::uint8_t* data, std::size_t size);
  // The text and whether it was clean; the decoder is empty afterwards.
  DecodedDocument Finish();

  // What carries from one piece to the next (the decoder's own; named here
  // for the steps it is made of).
  struct Carry {
    bool clean = true;
    bool afterCr = false;        // the last character was CR: an LF next is dropped
    char16_t highSurrogate = 0;  // a high surrogate waiting for its pair, or 0
    bool oddByte = false;        // a unit's low byte waiting for its high byte
    std::uint8_t lowByte = 0;
  };

 private:
  void AddUnits(const std::uint8_t* data, std::size_t count);

  std::string text_;
  Carry carry_;
};

// Every CR LF pair and every lone CR becomes LF.
std::string NormaliseLineBreaks(const std::string& text);
// The same in the text's own memory (no copy of a document's size), the
// bytes it no longer needs wiped.
std::string NormaliseLineBreaks(std::string&& text);

}  // namespace quillbox::containers
