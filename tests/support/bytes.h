// Byte-array helpers shared by the tests of every layer.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quillbox::testing {

using Bytes = std::vector<std::uint8_t>;

// Hex digits, spaces ignored: "0a ff" -> {0x0A, 0xFF}.
inline Bytes FromHex(std::string hex) {
  std::erase(hex, ' ');
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline Bytes FromText(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes RandomBytes(std::mt19937& rng, std::size_t size) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

inline std::size_t RandomSize(std::mt19937& rng, std::size_t low, std::size_t high) {
  return std::uniform_int_distribution<std::size_t>(low, high)(rng);
}

}  // namespace quillbox::testing
