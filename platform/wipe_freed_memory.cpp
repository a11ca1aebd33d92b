// Every block the process gives back to the heap is wiped first, so that
// freed memory holds no secret: not only our own buffers (which are wiped
// where they end, see wiped.h) but the toolkit's strings, the text document,
// clipboard conversions and the standard library's strings, none of which
// wipe what they free.
//
// The unit replaces free, realloc and reallocarray for the whole process.
// Definitions in the executable take precedence over the C library's for
// every shared library the process loads (the toolkit, libstdc++, whose
// operator delete calls free), so linking this object into a program is all
// it takes. The C library's allocator stays in charge of the heap: malloc,
// calloc and the aligned allocations hand out its blocks unchanged, only the
// way back is ours. Blocks are wiped to their usable size, which covers the
// slack behind the size that was asked for.
//
// What it cannot reach: blocks the C library frees inside itself (its stdio
// buffers, getline's growth), which do not go through the exported names.
// The program reads secrets with read(2) into its own wiped buffers for that
// reason.
//
// Only programs link it, never the test programs that need the plain
// allocator, and never the sanitizer build: AddressSanitizer replaces the
// same functions and poisons freed blocks itself.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <cstddef>

#include "platform/secure_zero.h"

// The C library's own entry points, exported beside the public names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

// A large block has a mapping of its own, which free gives back to the
// system whole (and the system clears before any reuse): nothing of it stays
// in the process, so it is not wiped. Wiping it would also touch pages never
// used (a read buffer filled only in part), each one a page fault. The mark
// is the C library's, in the size word before the block, as
// malloc_usable_size reads it.
bool HasOwnMapping(const void* block) {
  constexpr std::size_t kIsMmapped = 0x2;
  return (static_cast<const std::size_t*>(block)[-1] & kIsMmapped) != 0;
}

// The C library raises the size from which blocks get a mapping of their
// own each time such a block is freed (up to 32 MiB), which would move the
// program's large buffers into the heap, where every free wipes all of them:
// measured, that doubled the processor time of a folder of small files. A
// fixed size keeps them in their own mappings.
[[gnu::constructor]] void KeepLargeBlocksMapped() {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace

extern "C" {

void free(void* block) noexcept {
  if (block == nullptr) return;
  if (!HasOwnMapping(block)) quillbox::platform::secure_zero(block, malloc_usable_size(block));
  __libc_free(block);
}

// Growing a block in the heap in place is the C library's choice, and when it moves the block it
// frees the old one unwiped; so a block that grows is always moved here, and
// the old one wiped. A block that shrinks keeps its place: its tail, which
// the library may split off as a free block, is wiped first.
void* realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr) return __libc_malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  // The system moves a mapping's pages (mremap) or the library copies into
  // a new block and unmaps the old one: no copy is left behind either way.
  if (HasOwnMapping(block)) return __libc_realloc(block, size);
  const std::size_t usable = malloc_usable_size(block);
  if (size <= usable) {
    quillbox::platform::secure_zero(static_cast<char*>(block) + size, usable - size);
    return __libc_realloc(block, size);
  }
  void* moved = __libc_malloc(size);
  // On failure the old block stays as it was, as realloc promises.
  if (moved == nullptr) return nullptr;
  memcpy(moved, block, usable);
  free(block);
  return moved;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, bytes);
}

}  // extern "C"
