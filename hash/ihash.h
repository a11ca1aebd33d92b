// The hash interfaces. A hash object is fed bytes in any number of steps and
// finished into an IHashResult. Objects are shared through std::shared_ptr;
// several holders may use one object (HMAC and PBKDF2 share their hash), and
// nothing is copied unless Clone is called. Not thread-safe: use Clone for
// parallel work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hash/converters.h"

namespace quillbox::hash {

// A finished digest.
class IHashResult {
 public:
  virtual ~IHashResult() = default;

  virtual const std::vector<std::uint8_t>& Bytes() const = 0;
  // Each As* requires the digest to be exactly as long as the type
  // (EInvalidOperationHashException otherwise); multi-byte values are big-endian.
  virtual std::uint8_t AsUInt8() const = 0;
  virtual std::uint16_t AsUInt16() const = 0;
  virtual std::uint32_t AsUInt32() const = 0;
  virtual std::int32_t AsInt32() const = 0;
  virtual std::uint64_t AsUInt64() const = 0;
  virtual std::string ToHexText(bool grouped) const = 0;
  // Equal length and bytes, compared in constant time.
  virtual bool SameAs(const IHashResult& other) const = 0;
  // Equal digests give equal codes.
  virtual std::int32_t HashCode() const = 0;
};

class IHash {
 public:
  virtual ~IHash() = default;

  virtual std::int32_t BlockLength() const = 0;
  virtual std::int32_t DigestLength() const = 0;
  // Chunk size for bulk input; setting 0 or less raises EArgumentHashException
  // and keeps the old value.
  virtual std::int32_t BufferSize() const = 0;
  virtual void SetBufferSize(std::int32_t value) = 0;
  virtual std::string Name() const = 0;

  // Starts a new message; required before the first update of a new object.
  virtual void Initialize() = 0;
  // TextToBytes(text, encoding), then fed.
  virtual void UpdateText(const std::string& text, const TEncoding* encoding) = 0;
  // Feeds `length` bytes of `data` from `index`; a range outside `data` raises
  // EIndexOutOfRangeHashException before anything is fed.
  virtual void UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index,
                           std::int32_t length) = 0;
  void UpdateBytes(const std::vector<std::uint8_t>& data);
  void UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index);
  // The digest of everything fed since Initialize; the object is initialized
  // again afterwards, ready for the next message.
  virtual std::shared_ptr<IHashResult> Final() = 0;

  // Initialize, feed, Final: earlier unfinished input is discarded.
  virtual std::shared_ptr<IHashResult> DigestText(const std::string& text,
                                                  const TEncoding* encoding) = 0;
  virtual std::shared_ptr<IHashResult> DigestBytes(const std::vector<std::uint8_t>& data) = 0;

  // An independent copy in the same state.
  virtual std::shared_ptr<IHash> Clone() const = 0;
};

// Marks hashes that work on fixed-size blocks; no operations.
class IBlockHash {
 public:
  virtual ~IBlockHash() = default;
};

}  // namespace quillbox::hash
