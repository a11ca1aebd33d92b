#include "hash/converters.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "hash/hash_exceptions.h"
#include "platform/secure_zero.h"
#include "platform/utf.h"

namespace quillbox::hash {

namespace {

char HexDigit(unsigned v) {
  return static_cast<char>(v < 10 ? 0x30 + v : 0x41 + (v - 10));
}

std::uint32_t SwapToBigEndian(std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::big) return word;
  return __builtin_bswap32(word);
}

// Wipes a UTF-16 copy of a text before its memory is released: the text may
// be a password.
struct WipedU16 {
  std::u16string text;
  ~WipedU16() { platform::secure_zero(text.data(), text.size() * sizeof(char16_t)); }
};

}  // namespace

void CheckRange(std::size_t size, std::int64_t index, std::int64_t length) {
  if (index < 0 || length < 0 || static_cast<std::uint64_t>(index + length) > size) {
    throw EIndexOutOfRangeHashException("Current Index Is Out Of Range");
  }
}

std::vector<std::uint8_t> TextToBytes(const std::string& text, const TEncoding* encoding) {
  if (encoding == nullptr) throw EArgumentNilHashException("Encoding Instance Cannot Be Nil");
  const WipedU16 wide{platform::Utf8ToUtf16(text)};
  std::vector<std::uint8_t> bytes(encoding->GetByteCount(wide.text));
  if (!bytes.empty()) encoding->GetBytes(wide.text, bytes.data());
  return bytes;
}

std::string BytesToDashedHex(const std::vector<std::uint8_t>& bytes, std::int32_t start,
                             std::int32_t count) {
  CheckRange(bytes.size(), start, count);
  if (count == 0) return {};
  std::string text;
  text.reserve(3 * static_cast<std::size_t>(count));
  for (std::int32_t i = start; i < start + count; ++i) {
    text.push_back(HexDigit(bytes[i] >> 4));
    text.push_back(HexDigit(bytes[i] & 0x0F));
    text.push_back('-');
  }
  text.pop_back();
  return text;
}

std::string BytesToDashedHex(const std::vector<std::uint8_t>& bytes) {
  return BytesToDashedHex(bytes, 0, static_cast<std::int32_t>(bytes.size()));
}

std::string BytesToHexText(const std::vector<std::uint8_t>& bytes, bool grouped) {
  std::string text = BytesToDashedHex(bytes);
  if (!grouped) std::erase(text, '-');
  return text;
}

void CopyBigEndian32(const void* source, std::int32_t sourceIndex, void* destination,
                     std::int32_t destinationIndex, std::int32_t byteCount) {
  const auto* src = static_cast<const std::uint8_t*>(source) + sourceIndex;
  auto* dst = static_cast<std::uint8_t*>(destination);
  // The byte placement depends on the destination index only (not on addresses), so whole
  // groups of four can move as words whenever that index and the count are multiples of 4.
  const bool aligned = ((destinationIndex | byteCount) & 3) == 0;
  if (aligned) {
    // Whole words: one byte swap per word (the identity on a big-endian host).
    for (std::int32_t k = 0; k < byteCount; k += 4) {
      std::uint32_t word;
      std::memcpy(&word, src + k, 4);
      word = SwapToBigEndian(word);
      std::memcpy(dst + destinationIndex + k, &word, 4);
    }
    return;
  }
  const std::int32_t flip = std::endian::native == std::endian::little ? 3 : 0;
  for (std::int32_t k = 0; k < byteCount; ++k) dst[(destinationIndex + k) ^ flip] = src[k];
}

std::uint32_t ReadUInt32BigEndian(const std::vector<std::uint8_t>& bytes, std::int32_t index) {
  CheckRange(bytes.size(), index, 4);
  return (std::uint32_t{bytes[index]} << 24) | (std::uint32_t{bytes[index + 1]} << 16) |
         (std::uint32_t{bytes[index + 2]} << 8) | bytes[index + 3];
}

std::uint64_t ReadUInt64BigEndian(const std::vector<std::uint8_t>& bytes, std::int32_t index) {
  CheckRange(bytes.size(), index, 8);
  return (std::uint64_t{ReadUInt32BigEndian(bytes, index)} << 32) |
         ReadUInt32BigEndian(bytes, index + 4);
}

void FillBytes(std::vector<std::uint8_t>& bytes, std::int32_t from, std::int32_t to,
               std::uint8_t value) {
  if (bytes.empty()) return;
  CheckRange(bytes.size(), from, std::int64_t{to} - from);
  std::fill(bytes.begin() + from, bytes.begin() + to, value);
}

void ZeroBytes(std::vector<std::uint8_t>& bytes) {
  FillBytes(bytes, 0, static_cast<std::int32_t>(bytes.size()), 0);
}

bool ConstantTimeEqual(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t difference = a.size() ^ b.size();
  const std::size_t shorter = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shorter; ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

}  // namespace quillbox::hash
