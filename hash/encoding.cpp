#include "hash/encoding.h"

#include "platform/utf.h"

namespace quillbox::hash {

const TEncoding* TEncoding::UTF8() {
  static const TUTF8Encoding shared;
  return &shared;
}

std::size_t TUTF8Encoding::GetByteCount(const std::u16string& text) const {
  return platform::Utf8Size(text);
}

void TUTF8Encoding::GetBytes(const std::u16string& text, std::uint8_t* output) const {
  platform::PutUtf8(text, reinterpret_cast<char*>(output));
}

}  // namespace quillbox::hash
