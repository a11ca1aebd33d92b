/*
 * Reads a file through platform::FileStream and turns its bytes into UTF-8, with the byte-order
 * mark at the start choosing the decoder. LoadTextFile joins ReadWholeFile and DecodeTextBytes,
 * while DecodeTextBytes and IsLosslessText also serve bytes already in memory. No state is kept
 * between calls.
 */
#include "containers/text_loader.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"
#include "platform/utf.h"

namespace quillbox::containers {
namespace {

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view mark) {
  return bytes.size() >= mark.size() &&
         std::string_view(reinterpret_cast<const char*>(bytes.data()), mark.size()) == mark;
}

std::string FromUtf16(const std::vector<std::uint8_t>& bytes, bool bigEndian) {
  std::u16string units;
  // Units start after the two-byte mark, and a last byte without a partner is left out. With
  // bigEndian true, FE FF 20 AC gives 0x20AC, the euro sign.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const int high = bigEndian ? bytes[i] : bytes[i + 1];
    const int low = bigEndian ? bytes[i + 1] : bytes[i];
    units += static_cast<char16_t>((high << 8) | low);
  }
  return platform::Utf16ToUtf8(units);
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  platform::FileStream file(path, platform::FileMode::Read);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  // Without this cut, a read that returns fewer bytes than Size would leave zero bytes at the end
  // of the text.
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

std::string LoadTextFile(const std::string& path) {
  return DecodeTextBytes(ReadWholeFile(path));
}

std::string DecodeTextBytes(const std::vector<std::uint8_t>& bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return FromUtf16(bytes, false);
  if (StartsWith(bytes, "\xFE\xFF")) return FromUtf16(bytes, true);
  const std::size_t skip = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + skip,
                              bytes.size() - skip);
  if (platform::IsValidUtf8(text)) return std::string(text);
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

// Even length, and every surrogate in its pair.
bool IsWellFormedUtf16(const std::vector<std::uint8_t>& bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return false;
  bool expectLow = false;
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const int high = bigEndian ? bytes[i] : bytes[i + 1];
    const bool isHigh = high >= 0xD8 && high <= 0xDB, isLow = high >= 0xDC && high <= 0xDF;
    // For the units 0041 DE00, isLow is true at the second while expectLow is still false, so the
    // stray low surrogate is refused.
    if (isLow != expectLow) return false;
    expectLow = isHigh;
  }
  return !expectLow;
}

bool IsLosslessText(const std::vector<std::uint8_t>& bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return IsWellFormedUtf16(bytes, false);
  if (StartsWith(bytes, "\xFE\xFF")) return IsWellFormedUtf16(bytes, true);
  return platform::IsValidUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quillbox::containers
