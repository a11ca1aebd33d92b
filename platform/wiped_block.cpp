#include "platform/wiped_block.h"

#include <cstdlib>
#include <new>

#include "platform/secure_zero.h"

namespace quillbox::platform {

// The programs replace this with the C library's own free, beside their
// wiping free (wipe_freed_memory.cpp); everything else keeps this one.
[[gnu::weak]] void ReleaseWiped(void* block) noexcept {
  std::free(block);
}

WipedBlock::WipedBlock(std::size_t size)
    : bytes_(static_cast<std::uint8_t*>(std::malloc(size))), size_(size) {
  if (bytes_ == nullptr) throw std::bad_alloc();
}

WipedBlock::~WipedBlock() {
  secure_zero(bytes_, used_);
  ReleaseWiped(bytes_);
}

}  // namespace quillbox::platform
