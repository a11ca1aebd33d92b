/*
 * Wraps a finished digest as a value that can be read as bytes, hex text or a single integer. The
 * integer conversions first go through one length check, so a digest of another size raises
 * instead of being truncated or padded. Comparison and hash code work on the same stored bytes.
 */
#include "hash/hash_result.h"

#include "hash/hash_exceptions.h"
#include "platform/secure_zero.h"

namespace quillbox::hash {

THashResult::THashResult(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

THashResult::~THashResult() {
  platform::secure_zero(bytes_);
}

void THashResult::RequireLength(std::size_t length, const char* typeName) const {
  if (bytes_.size() == length) return;
  throw EInvalidOperationHashException(
      std::string("Current Data Structure cannot be Represented as an \"") + typeName + "\" Type.");
}

std::uint8_t THashResult::AsUInt8() const {
  RequireLength(1, "UInt8");
  return bytes_[0];
}

std::uint16_t THashResult::AsUInt16() const {
  RequireLength(2, "UInt16");
  // The first byte is the most significant: 0x12, 0x34 gives 0x1234.
  return static_cast<std::uint16_t>((bytes_[0] << 8) | bytes_[1]);
}

std::uint32_t THashResult::AsUInt32() const {
  RequireLength(4, "UInt32");
  return ReadUInt32BigEndian(bytes_, 0);
}

std::int32_t THashResult::AsInt32() const {
  RequireLength(4, "Int32");
  return static_cast<std::int32_t>(ReadUInt32BigEndian(bytes_, 0));
}

std::uint64_t THashResult::AsUInt64() const {
  RequireLength(8, "UInt64");
  return ReadUInt64BigEndian(bytes_, 0);
}

std::string THashResult::ToHexText(bool grouped) const {
  return BytesToHexText(bytes_, grouped);
}

bool THashResult::SameAs(const IHashResult& other) const {
  return ConstantTimeEqual(other.Bytes(), bytes_);
}

std::int32_t THashResult::HashCode() const {
  // FNV-1a: cheap and spreads digests well enough for dictionary keys.
  std::uint32_t code = 2166136261u;
  // The XOR comes before the multiplication, which wraps modulo 2^32. An empty digest yields the
  // starting constant.
  for (const std::uint8_t b : bytes_) code = (code ^ b) * 16777619u;
  return static_cast<std::int32_t>(code);
}

}  // namespace quillbox::hash
