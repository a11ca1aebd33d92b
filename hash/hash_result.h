// THashResult: a digest value owning its bytes, which it wipes when dropped
// (digests of a key derivation are key material).
#pragma once

#include <vector>

#include "hash/ihash.h"

namespace quillbox::hash {

class THashResult : public IHashResult {
 public:
  explicit THashResult(std::vector<std::uint8_t> bytes);
  ~THashResult() override;
  THashResult(const THashResult&) = delete;
  THashResult& operator=(const THashResult&) = delete;

  const std::vector<std::uint8_t>& Bytes() const override { return bytes_; }
  std::uint8_t AsUInt8() const override;
  std::uint16_t AsUInt16() const override;
  std::uint32_t AsUInt32() const override;
  std::int32_t AsInt32() const override;
  std::uint64_t AsUInt64() const override;
  std::string ToHexText(bool grouped) const override;
  bool SameAs(const IHashResult& other) const override;
  std::int32_t HashCode() const override;

 private:
  void RequireLength(std::size_t length, const char* typeName) const;

  std::vector<std::uint8_t> bytes_;
};

}  // namespace quillbox::hash
