/*
 * Turns bytes into padded text and back through one alphabet string, which Base64Encode indexes
 * directly and a table built at compile time inverts for Base64Decode. Both pack a group into the
 * low 24 bits of an integer and take it apart by shifts. No state outlives a call.
 */
#include "cipher/base64.h"

#include <array>
#include <cstdint>

#include "cipher/cipher.h"

namespace quillbox::cipher {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kInvalid = -1;
// Both markers are negative, so one sign test rejects them once an allowed pad has been handled.
constexpr std::int8_t kPad = -2;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = std::int8_t(i);
  table['='] = kPad;
  return table;
}

constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

std::uint32_t SextetOf(char c, bool padAllowed) {
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  const std::int8_t value = kDecode[static_cast<unsigned char>(c)];
  if (value == kPad && padAllowed) return 0;
  if (value < 0) throw ECipher("Invalid base64 text");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string Base64Encode(const void* data, std::size_t size) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::string out;
  out.reserve(4 * ((size + 2) / 3));
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // Bytes 01 02 03 give 0x010203, whose sextets 0, 16, 8 and 3 are "AQID".
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (in[i + 1] << 8) | in[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = size - i;
  if (rest == 0) return out;
  // Absent bytes count as zero bits: a lone 0xFF gives 0xFF0000, sextets 63 and 48, so "/w==".
  const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
  out += kAlphabet[v >> 18];
  out += kAlphabet[(v >> 12) & 63];
  out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out += '=';
  return out;
}

std::string Base64Decode(const std::string& text) {
  std::string out;
  out.reserve(3 * (text.size() / 4));
  for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
    const std::uint32_t v = (SextetOf(text[i], false) << 18) |
                            (SextetOf(text[i + 1], false) << 12) |
                            (SextetOf(text[i + 2], true) << 6) | SextetOf(text[i + 3], true);
    out += static_cast<char>(v >> 16);
    if (text[i + 2] == '=') continue;
    out += static_cast<char>(v >> 8);
    if (text[i + 3] == '=') continue;
    out += static_cast<char>(v);
  }
  return out;
}

}  // namespace quillbox::cipher
