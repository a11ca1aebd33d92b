// The process-wide free and realloc (wipe_freed_memory.cpp): a block given
// back is wiped to its usable size, and realloc keeps realloc's contract
// while it moves every growing block itself.
//
// A freed block is looked at by its address after free (the test is built
// without the compiler's knowledge of the allocation functions, so nothing is
// folded away): the heap keeps it mapped, and the allocator's own bookkeeping
// takes its first 16 bytes (two pointers), so only the bytes behind those are
// checked.
#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kBookkeeping = 16;

std::size_t NonZeroAfterBookkeeping(std::uintptr_t block, std::size_t size) {
  const volatile auto* bytes = reinterpret_cast<const volatile std::uint8_t*>(block);
  std::size_t found = 0;
  for (std::size_t i = kBookkeeping; i < size; ++i) found += bytes[i] != 0;
  return found;
}

// Sizes from the small blocks the allocator caches per thread to the large
// ones it maps on their own (those vanish when freed; they must not break).
TEST(WipeFreedMemory, FreeWipesTheWholeUsableBlock) {
  for (const std::size_t size : {24u, 200u, 5000u, 100000u}) {
    SCOPED_TRACE(size);
    // A neighbour keeps the block from merging with the top of the heap.
    void* neighbour = std::malloc(32);
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    const std::size_t usable = malloc_usable_size(block);
    std::memset(block, 0xA5, usable);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    if (size < 65536) {
      EXPECT_EQ(NonZeroAfterBookkeeping(address, usable), 0u);
    }
    std::free(neighbour);
  }
}

TEST(WipeFreedMemory, ReallocKeepsTheTextAndWipesWhatItLeaves) {
  void* neighbour = std::malloc(32);
  auto* block = static_cast<char*>(std::malloc(100));
  std::memset(block, 'x', 100);
  void* guard = std::malloc(32);  // nothing free behind the block: growing moves it
  const std::size_t oldUsable = malloc_usable_size(block);
  const auto oldAddress = reinterpret_cast<std::uintptr_t>(block);
  auto* grown = static_cast<char*>(std::realloc(block, 4000));
  ASSERT_NE(grown, nullptr);
  ASSERT_NE(reinterpret_cast<std::uintptr_t>(grown), oldAddress);
  EXPECT_EQ(std::string(grown, 100), std::string(100, 'x'));
  EXPECT_EQ(NonZeroAfterBookkeeping(oldAddress, oldUsable), 0u);

  // Shrinking keeps the place and wipes the tail it gives up.
  std::memset(grown, 'y', 4000);
  auto* shrunk = static_cast<char*>(std::realloc(grown, 1000));
  ASSERT_EQ(shrunk, grown);
  EXPECT_EQ(std::string(shrunk, 1000), std::string(1000, 'y'));
  const volatile char* tail = grown + 1100;  // past the split's header
  std::size_t left = 0;
  for (std::size_t i = 0; i < 2800; ++i) left += tail[i] == 'y';
  EXPECT_EQ(left, 0u);

  // realloc's edges: from nothing, to nothing, and a size that overflows.
  void* fresh = std::realloc(nullptr, 10);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(std::realloc(fresh, 0), nullptr);
  errno = 0;
  volatile std::size_t huge = SIZE_MAX / 2;
  EXPECT_EQ(reallocarray(shrunk, huge, 3), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  // left as it was
  EXPECT_EQ(std::string(shrunk, 1000), std::string(1000, 'y'));
  std::free(shrunk);
  std::free(guard);
  std::free(neighbour);
}

}  // namespace
