// Decoding text: an encrypted document's UTF-16LE plaintext, a plain text
// file's bytes (UTF-8, UTF-16 with a byte-order mark), line breaks and
// base64. Input: one byte that picks the decoder, then the bytes.
#include <algorithm>
#include <string>

#include "cipher/base64.h"
#include "cipher/cipher.h"
#include "containers/format/document_text.h"
#include "containers/session/text_loader.h"
#include "fuzz_support.h"
#include "platform/utf.h"

namespace qc = quillbox::containers;
using quillbox::fuzz::Bytes;
using quillbox::platform::IsValidUtf8;

namespace {

// A document's bytes: the text is always UTF-8, and clean bytes are exactly
// what writing that text gives back. Taken in three pieces (split where the
// input's first bytes say), they decode as the whole does with its line
// breaks normalised.
void DocumentBytes(const Bytes& bytes) {
  const qc::DecodedDocument decoded = qc::DecodeDocumentPlaintext(bytes.data(), bytes.size());
  FUZZ_CHECK(IsValidUtf8(decoded.text));
  const std::size_t size = bytes.size();
  const std::size_t first = size == 0 ? 0 : bytes[0] % (size + 1);
  const std::size_t second = size < 2 ? size : first + bytes[1] % (size - first + 1);
  qc::DocumentDecoder decoder(size);
  decoder.Add(bytes.data(), first);
  decoder.Add(bytes.data() + first, second - first);
  decoder.Add(bytes.data() + second, size - second);
  const qc::DecodedDocument pieces = decoder.Finish();
  FUZZ_CHECK(pieces.clean == decoded.clean);
  FUZZ_CHECK(pieces.text == qc::NormaliseLineBreaks(decoded.text));
  if (!decoded.clean) return;
  FUZZ_CHECK(bytes.size() % 2 == 0);
  quillbox::platform::MemoryStream written;
  qc::WriteDocumentPlaintext(decoded.text, written);
  FUZZ_CHECK(written.Bytes() == bytes);
}

// A text file's bytes: UTF-8 comes out, and text that decodes without loss
// keeps every character.
void TextFileBytes(const Bytes& bytes) {
  const std::string text = qc::DecodeTextBytes(bytes);
  FUZZ_CHECK(IsValidUtf8(text));
  if (!qc::IsLosslessText(bytes)) return;
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (raw.starts_with("\xEF\xBB\xBF")) {
    FUZZ_CHECK(text == raw.substr(3));
  } else if (!raw.starts_with("\xFF\xFE") && !raw.starts_with("\xFE\xFF")) {
    FUZZ_CHECK(text == raw);
  }
}

// Every break becomes one LF, and nothing else changes.
void LineBreaks(const std::string& text) {
  const std::string normal = qc::NormaliseLineBreaks(text);
  FUZZ_CHECK(normal.find('\r') == std::string::npos);
  FUZZ_CHECK(qc::NormaliseLineBreaks(normal) == normal);
  auto withoutBreaks = [](std::string s) {
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
  };
  FUZZ_CHECK(withoutBreaks(normal) == withoutBreaks(text));
  const auto lines = [](const std::string& s, char c) { return std::count(s.begin(), s.end(), c); };
  FUZZ_CHECK(lines(normal, '\n') <= lines(text, '\n') + lines(text, '\r'));
  FUZZ_CHECK(lines(normal, '\n') >= std::max(lines(text, '\n'), lines(text, '\r')));
}

// Base64 text: decoding either fails with the cipher's error or gives bytes
// that encode to no more groups; any bytes come back from their encoding.
void Base64(const std::string& text) {
  FUZZ_CHECK(quillbox::cipher::Base64Decode(quillbox::cipher::Base64Encode(text)) == text);
  try {
    const std::string decoded = quillbox::cipher::Base64Decode(text);
    FUZZ_CHECK(decoded.size() <= text.size() / 4 * 3);
  } catch (const quillbox::cipher::ECipher&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const Bytes bytes(data + 1, data + size);
  const std::string text(bytes.begin(), bytes.end());
  switch (data[0] % 4) {
    case 0:
      DocumentBytes(bytes);
      break;
    case 1:
      TextFileBytes(bytes);
      break;
    case 2:
      LineBreaks(text);
      break;
    default:
      Base64(text);
      break;
  }
  return 0;
}
