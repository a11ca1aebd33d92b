// Every block the process gives back to the heap is wiped first, so that
// freed memory holds no secret: not only our own buffers (which are wiped
// where they end, see wiped.h) but the toolkit's strings, the text document,
// clipboard conversions and the standard library's strings, none of which
// wipe what they free.
//
// The unit replaces free, realloc and reallocarray for the whole process,
// and malloc and calloc for large blocks. Definitions in the executable take
// precedence over the C library's for every shared library the process
// loads (the toolkit, libstdc++, whose operator delete calls free), so
// linking this object into a program is all it takes. The C library's
// allocator stays in charge of the heap: malloc, calloc and the aligned
// allocations hand out its blocks unchanged, only the way back is ours, and
// a block of kOwnMappingSize or more always gets a mapping of its own (see
// there). Blocks are wiped to their usable size, which covers the slack
// behind the size that was asked for. Our own large buffers, which wipe what
// they held, are given back without that wipe (wiped_block.h).
//
// A thread's stack is not given back either: the C library keeps a joined
// thread's stack for the next thread, whatever the last one left in it (a
// password's copies in a key derivation's frames). So the unit also replaces
// pthread_create: every thread of the process wipes the stack its work used,
// and its vector registers, as its start routine returns (a thread that ends
// through pthread_exit or cancellation skips that; the program's threads do
// neither).
//
// What it cannot reach: blocks the C library frees inside itself (its stdio
// buffers, getline's growth), which do not go through the exported names.
// The program reads secrets with read(2) into its own wiped buffers for that
// reason.
//
// Only programs link it, never the test programs that need the plain
// allocator, and never the sanitizer build: AddressSanitizer replaces the
// same functions and poisons freed blocks itself.
#include <alloca.h>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/secure_zero.h"
#include "platform/wiped_block.h"

// The C library's own entry points, exported beside the public names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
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

// From this size up a block always has a mapping of its own. The C library
// maps only the requests its free lists cannot serve, and once a large
// document's many small blocks have been freed they serve anything: a text
// that grows by doubling (the editor's document, its block table) then moves
// within the heap at each step, its old copy wiped, up to a copy and a wipe
// of 64 MiB at once on the window's thread (the window stopped for a fifth
// of a second). In a mapping of its own it grows in place (mremap), and goes
// back to the system whole. Below this size the heap's reuse is what keeps
// small allocations cheap, and a move or a wipe costs a few milliseconds.
// The library's own mapping size is left to rise as it does (as large blocks
// are freed): the large buffers that made that costly, the file streams' and
// the copy buffers, wipe what they held and skip the wipe here.
constexpr std::size_t kOwnMappingSize = 4 << 20;

// The huge page of the x86-64 and arm64 page tables with 4 KiB pages.
constexpr std::size_t kHugePage = 2 << 20;

// A mapping of `total` bytes (whole pages) that starts on a huge-page
// boundary (the system places huge pages only there), with huge pages asked
// for. The first write to each page of a fresh mapping is a fault that the
// system answers with a cleared page; on the virtual machines this runs on a
// fault costs about 12 us, so that filling a 100 MB buffer took over a
// second in faults alone, where one fault per 2 MiB takes a few hundredths.
// The advice is best effort (without huge pages the mapping keeps small
// ones). Nothing of the wiping changes: the mapping still goes back to the
// system whole, which clears huge pages as it clears small ones.
void* MapHugeAligned(std::size_t total) {
  if (total > SIZE_MAX - kHugePage) return nullptr;
  void* reach =
      mmap(nullptr, total + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reach == MAP_FAILED) return nullptr;
  const auto first = reinterpret_cast<std::uintptr_t>(reach);
  const std::uintptr_t start = (first + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::size_t head = start - first;
  if (head > 0) munmap(reach, head);
  munmap(reinterpret_cast<void*>(start + total), kHugePage - head);
  madvise(reinterpret_cast<void*>(start), total, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

// A block in a mapping of its own, laid out as the C library lays out the
// blocks it maps itself (the chunk header: no offset, then the mapping's size
// with the mapped mark), so that its free, realloc and malloc_usable_size
// take it as one of theirs: free unmaps it, realloc moves its pages with
// mremap. Fresh pages from the system read as zeros. Null when the system
// has no mapping to give; the caller then asks the C library. The library's
// statistics of its mappings (malloc_stats) see these only as they go.
void* MapOwnBlock(std::size_t size) {
  constexpr std::size_t kHeader = 2 * sizeof(std::size_t);
  const auto page = static_cast<std::size_t>(getpagesize());
  if (size > SIZE_MAX - kHeader - page) return nullptr;
  const std::size_t total = (size + kHeader + page - 1) & ~(page - 1);
  void* mapping = MapHugeAligned(total);
  if (mapping == nullptr) return nullptr;
  auto* header = static_cast<std::size_t*>(mapping);
  header[0] = 0;
  header[1] = total | 0x2;
  return header + 2;
}

// How much of a thread's stack below its start routine is wiped as it ends:
// far more than the deepest work the threads do (key derivation, cipher
// rounds, stream copies, whose buffers are on the heap), and less than the
// thread's stack, which the wipe must not run past.
constexpr std::size_t kThreadStackWiped = 256 * 1024;
constexpr std::size_t kThreadStackMargin = 16 * 1024;

struct ThreadStart {
  void* (*routine)(void*);
  void* argument;
};

// The wipe reaches below its own frame only, and its frame will lie where
// this one lies: a spare area here, larger than the wipe's frame and holding
// nothing, keeps the routine's frames below the wipe's. Not inlined, and the
// call is no tail call (the area is in use), for the same reason.
constexpr std::size_t kSpareAboveRoutine = 1024;

[[gnu::noinline]] void* RunStartRoutine(const ThreadStart start) {
  void* spare = alloca(kSpareAboveRoutine);
  __asm__ __volatile__("" : : "r"(spare) : "memory");
  return start.routine(start.argument);
}

// How much of the calling thread's stack lies below this frame, less a
// margin for the wipe's own calls.
std::size_t StackBelowHere() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &low, &size) == 0;
  pthread_attr_destroy(&attributes);
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const auto bottom = reinterpret_cast<std::uintptr_t>(low);
  if (!known || here < bottom + kThreadStackMargin) return 0;
  return here - bottom - kThreadStackMargin;
}

void* WipingStart(void* given) {
  const ThreadStart start = *static_cast<ThreadStart*>(given);
  free(given);
  void* result = RunStartRoutine(start);
  const std::size_t below = StackBelowHere();
  quillbox::platform::secure_zero_stack(below < kThreadStackWiped ? below : kThreadStackWiped);
  return result;
}

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The C library's pthread_create, the one this unit's replaces.
PthreadCreate LibraryPthreadCreate() {
  static const auto create = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return create;
}

}  // namespace

// Our own large buffers wipe what they held (wiped_block.h): they skip the
// wipe of their whole size here.
void quillbox::platform::ReleaseWiped(void* block) noexcept {
  __libc_free(block);
}

extern "C" {

void* malloc(std::size_t size) noexcept {
  if (size >= kOwnMappingSize) {
    if (void* block = MapOwnBlock(size)) return block;
  }
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  if (!__builtin_mul_overflow(count, size, &bytes) && bytes >= kOwnMappingSize) {
    if (void* block = MapOwnBlock(bytes)) return block;
  }
  return __libc_calloc(count, size);
}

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
  if (block == nullptr) return malloc(size);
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
  void* moved = malloc(size);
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

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) noexcept {
  const PthreadCreate create = LibraryPthreadCreate();
  if (create == nullptr) return EAGAIN;
  auto* start = static_cast<ThreadStart*>(malloc(sizeof(ThreadStart)));
  if (start == nullptr) return EAGAIN;
  *start = ThreadStart{routine, argument};
  const int error = create(thread, attributes, WipingStart, start);
  if (error != 0) free(start);
  return error;
}

}  // extern "C"
