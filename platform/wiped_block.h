// A large working buffer (a file's read-ahead or pending writes, a copy
// buffer) that wipes what it held itself, so that giving it back costs no
// second wipe of its whole size.
//
// The programs' process-wide free (wipe_freed_memory.cpp) wipes every block
// to its usable size, which for a buffer of a quarter or a whole mebibyte
// that held a 10 KiB file is almost all waste. Such a buffer remembers how
// far it was used, wipes that much when it ends, and hands the block back
// through ReleaseWiped, which skips the generic wipe.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quillbox::platform {

// Gives a block from malloc back to the heap without the process-wide wipe.
// Only for a block whose owner has wiped every byte it ever held; anything
// else goes through free. In a program without the wiping free (the tests)
// this is free itself.
void ReleaseWiped(void* block) noexcept;

class WipedBlock {
 public:
  // Not cleared: only what is put into it is ever looked at. Throws
  // std::bad_alloc when there is no memory.
  explicit WipedBlock(std::size_t size);
  ~WipedBlock();
  WipedBlock(const WipedBlock&) = delete;
  WipedBlock& operator=(const WipedBlock&) = delete;

  std::uint8_t* Data() const { return bytes_; }
  std::size_t Size() const { return size_; }
  // The first `count` bytes hold data now (or may: a read that failed half
  // way). Called before the bytes can be lost track of, never after: the
  // end wipes as far as the furthest use.
  void Used(std::size_t count) { used_ = std::max(used_, std::min(count, size_)); }

 private:
  std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace quillbox::platform
