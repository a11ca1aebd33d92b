// Wiping of key material that the compiler may not optimise away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillbox::platform {

// Overwrites `size` bytes at `data` with zeros; never elided.
void secure_zero(void* data, std::size_t size);

// Overwrites `size` bytes at `data` with `value`; never elided.
void secure_fill(void* data, std::size_t size, std::uint8_t value);

inline void secure_zero(std::vector<std::uint8_t>& bytes) {
  secure_zero(bytes.data(), bytes.size());
}

inline void secure_zero(std::string& text) {
  secure_zero(text.data(), text.size());
}

}  // namespace quillbox::platform
