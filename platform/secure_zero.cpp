#include "platform/secure_zero.h"

#include <string.h>

namespace quillbox::platform {

void secure_zero(void* data, std::size_t size) {
  if (size == 0) return;
  explicit_bzero(data, size);
}

void secure_fill(void* data, std::size_t size, std::uint8_t value) {
  if (size == 0) return;
  memset(data, value, size);
  // The barrier tells the compiler the bytes are read afterwards, so the
  // memset above is not removed as a dead store.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace quillbox::platform
