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

// Every CR LF pair and every lone CR becomes LF.
std::string NormaliseLineBreaks(const std::string& text);
// The same in the text's own memory (no copy of a document's size), the
// bytes it no longer needs wiped.
std::string NormaliseLineBreaks(std::string&& text);

}  // namespace quillbox::containers
