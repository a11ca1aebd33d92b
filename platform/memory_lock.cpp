#include "platform/memory_lock.h"

#include <sys/mman.h>

namespace quillbox::platform {

bool LockMemory(const void* data, std::size_t size) {
  if (size == 0) return false;
  return mlock(data, size) == 0;
}

void UnlockMemory(const void* data, std::size_t size) {
  if (size == 0) return;
  munlock(data, size);
}

}  // namespace quillbox::platform
