// The plaintext of an encrypted text document: the editor's text as UTF-16
// code units, two bytes each, low byte first; no byte-order mark, no
// terminator. Documents from the Windows edition arrive with CR LF breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory_stream.h"

namespace quillbox::containers {

// Replaces `plain` with the UTF-16LE bytes of the UTF-8 `text`.
void WriteDocumentPlaintext(const std::string& text, platform::MemoryStream& plain);

struct DecodedDocument {
  std::string text;  // UTF-8; whatever formed no character became U+FFFD
  // False when the bytes hold what no writer produces: an odd byte count,
  // unpaired surrogates, private-use code points, non-characters, or control
  // characters other than tab, LF and CR. A wrong password nearly always
  // gives some of these.
  bool clean = true;
};

// Decodes UTF-16LE bytes; an odd last byte is ignored.
DecodedDocument DecodeDocumentPlaintext(const std::uint8_t* data, std::size_t size);

// Every CR LF pair and every lone CR becomes LF.
std::string NormaliseLineBreaks(const std::string& text);

}  // namespace quillbox::containers
