// Text encodings: the objects that turn UTF-16 text into bytes. The library
// needs only UTF-8, through the one shared object TEncoding::UTF8().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillbox::hash {

class TEncoding {
 public:
  virtual ~TEncoding() = default;

  // The shared UTF-8 encoding, created on first use (thread-safe) and kept for
  // the rest of the run. Writes no byte-order mark.
  static const TEncoding* UTF8();

  // Number of bytes GetBytes writes for `text`.
  virtual std::size_t GetByteCount(const std::u16string& text) const = 0;

  // Writes exactly GetByteCount(text) bytes to `output`.
  virtual void GetBytes(const std::u16string& text, std::uint8_t* output) const = 0;
};

// UTF-16 to UTF-8. A surrogate without its partner is written as U+FFFD, so
// every UTF-16 text has an encoding.
class TUTF8Encoding : public TEncoding {
 public:
  std::size_t GetByteCount(const std::u16string& text) const override;
  void GetBytes(const std::u16string& text, std::uint8_t* output) const override;
};

}  // namespace quillbox::hash
