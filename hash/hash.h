// THash: the common base of hash objects. It keeps the sizes and the bulk
// buffer size and builds the convenience operations of IHash on the few that
// each algorithm provides (Initialize, UpdateBytes, Final, and Clone where
// supported).
#pragma once

#include "hash/ihash.h"

namespace quillbox::hash {

class THash : public virtual IHash {
 public:
  std::int32_t BlockLength() const override { return blockLength_; }
  std::int32_t DigestLength() const override { return digestLength_; }
  std::int32_t BufferSize() const final { return bufferSize_; }
  void SetBufferSize(std::int32_t value) final;
  // The object's most derived class name without its namespace, e.g. "TSHA2_256".
  std::string Name() const override;

  using IHash::UpdateBytes;
  void UpdateText(const std::string& text, const TEncoding* encoding) override;
  std::shared_ptr<IHashResult> DigestText(const std::string& text,
                                          const TEncoding* encoding) override;
  std::shared_ptr<IHashResult> DigestBytes(const std::vector<std::uint8_t>& data) override;
  // Raises ENotImplementedHashException unless a class provides its own.
  std::shared_ptr<IHash> Clone() const override;

 protected:
  THash(std::int32_t hashSize, std::int32_t blockSize);

  void SetBlockLength(std::int32_t value) { blockLength_ = value; }
  void SetDigestLength(std::int32_t value) { digestLength_ = value; }

 private:
  std::int32_t bufferSize_ = 65536;
  std::int32_t blockLength_;
  std::int32_t digestLength_;
};

}  // namespace quillbox::hash
