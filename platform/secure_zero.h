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

// Overwrites up to `size` bytes of the stack below the caller's frame: what
// the calls that returned before left there (decoded text in a decoder's or
// cipher's local buffers, registers the compiler spilled). Less under a small
// stack limit, so that the wipe itself never overflows the stack.
// The vector registers are cleared after the wipe (see
// secure_zero_vector_registers).
void secure_zero_stack(std::size_t size);

// Clears the vector registers of the calling thread (XMM/YMM/ZMM, as many as
// the processor and system have): the C library's copies and conversions
// leave text in them, and a later save of every register to the stack (a
// symbol bound at first use, a signal frame) would write it to memory again.
void secure_zero_vector_registers();

inline void secure_zero(std::vector<std::uint8_t>& bytes) {
  secure_zero(bytes.data(), bytes.size());
}

// The whole room of the string, not only its size: a string moved from
// keeps a short text in its own inline room with its size set to 0, and a
// shortened one keeps what it held past its end.
inline void secure_zero(std::string& text) {
  secure_zero(text.data(), text.capacity());
}

}  // namespace quillbox::platform
