// The process-wide free and realloc (wipe_freed_memory.cpp): a block given
// back is wiped to its usable size, and realloc keeps realloc's contract
// while it moves every growing block itself.
//
// A freed block is looked at by its address after free (the test is built
// without the compiler's knowledge of the allocation functions, so nothing is
// folded away): the heap keeps it mapped, and the allocator's own bookkeeping
// takes its first 16 bytes (two pointers), so only the bytes behind those are
// checked.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wiped_block.h"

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
  // Counted in whole words: the allocator may write its own pointers into
  // the freed tail, and a random pointer byte can equal 'y', never a word.
  const volatile char* tail = grown + 1104;  // past the split's header
  std::size_t left = 0;
  for (std::size_t i = 0; i + 8 <= 2800; i += 8) {
    std::size_t same = 0;
    for (std::size_t j = 0; j < 8; ++j) same += tail[i + j] == 'y';
    left += same == 8;
  }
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

// Our own large buffers wipe as far as they were used and hand the block back
// without the wipe of its whole size: behind the used part the bytes are
// still there (the pattern stands for what was never used), so the release
// did not go through the wiping free.
TEST(WipeFreedMemory, WipedBlockWipesWhatItUsedAndSkipsTheRest) {
  void* neighbour = std::malloc(32);
  std::uintptr_t address = 0;
  std::size_t usable = 0;
  void* guard = nullptr;
  {
    quillbox::platform::WipedBlock block(5000);
    guard = std::malloc(32);  // the block does not border the top of the heap
    usable = malloc_usable_size(block.Data());
    std::memset(block.Data(), 0xA5, usable);
    block.Used(1000);
    address = reinterpret_cast<std::uintptr_t>(block.Data());
  }
  EXPECT_EQ(NonZeroAfterBookkeeping(address, 1000), 0u);
  // The last word is the next block's record of this one's size.
  const volatile auto* bytes = reinterpret_cast<const volatile std::uint8_t*>(address);
  std::size_t kept = 0;
  for (std::size_t i = 1000; i + 8 < usable; ++i) kept += bytes[i] == 0xA5;
  EXPECT_EQ(kept, usable - 8 - 1000);
  std::free(guard);
  std::free(neighbour);
}

// Whether `block` starts a mapping of its own (behind the allocator's header,
// within the mapping's first page) that holds `size` bytes.
bool InOwnMapping(const void* block, std::size_t size) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream range(line);
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    range >> std::hex >> start >> dash >> end;
    if (address >= start && address < end) {
      return address - start < 4096 && end - address >= size;
    }
  }
  return false;
}

// Whether the mapping that holds `block` starts on a 2 MiB boundary and is
// advised to take huge pages (the "hg" flag of its entry in smaps).
bool AdvisedHugePages(const void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  std::uintptr_t start = 0;
  while (std::getline(smaps, line)) {
    std::istringstream range(line);
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    if (range >> std::hex >> from >> dash >> to && dash == '-') {
      inside = address >= from && address < to;
      start = from;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return start % (2 << 20) == 0 && (line + " ").find(" hg ") != std::string::npos;
    }
  }
  return false;
}

bool Mapped(const void* block) {
  const auto page = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t{4095};
  return msync(reinterpret_cast<void*>(page), 1, MS_ASYNC) == 0;
}

// From a few mebibytes up a block has a mapping of its own even where the
// heap could serve it (here: 32 MiB of small blocks freed just before): a
// text that grows keeps its place and its bytes (the system moves its pages)
// instead of being copied and wiped at each step, and its free gives the
// mapping back whole.
TEST(WipeFreedMemory, LargeBlocksHaveMappingsOfTheirOwn) {
  std::vector<void*> small(8192);
  for (void*& block : small) block = std::malloc(4000);
  void* guard = std::malloc(32);  // the freed blocks stay in the heap
  for (void* block : small) std::free(block);

  auto* text = static_cast<char*>(std::malloc(1000));
  std::memset(text, 'a', 1000);
  for (const std::size_t size : {std::size_t{6} << 20, std::size_t{24} << 20}) {
    SCOPED_TRACE(size);
    text = static_cast<char*>(std::realloc(text, size));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(InOwnMapping(text, size));
    EXPECT_EQ(std::string(text, 1000), std::string(1000, 'a'));
  }
  auto* zeros = static_cast<std::uint8_t*>(std::calloc(1, 8 << 20));
  ASSERT_NE(zeros, nullptr);
  EXPECT_TRUE(InOwnMapping(zeros, 8 << 20));
  EXPECT_EQ(zeros[0] | zeros[(8 << 20) - 1], 0);
  void* fresh = std::malloc(5 << 20);
  EXPECT_TRUE(InOwnMapping(fresh, 5 << 20));
  // Filled, such a block faults once per huge page instead of once per page.
  if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) == 0) {
    EXPECT_TRUE(AdvisedHugePages(fresh));
    EXPECT_TRUE(AdvisedHugePages(zeros));
  } else {
    std::printf("[  SKIPPED ] huge pages: the system has none to advise\n");
  }

  std::free(text);
  std::free(zeros);
  std::free(fresh);
  EXPECT_FALSE(Mapped(text));
  EXPECT_FALSE(Mapped(zeros));
  std::free(guard);
}

// A frame a few calls deep in a thread, filled with a pattern that stands
// for a secret (a key derivation's copy of the password); returns where it
// lay.
[[gnu::noinline]] std::uintptr_t FillDeepFrame(std::size_t size) {
  volatile std::uint8_t frame[8192];
  for (std::size_t i = 0; i < size; ++i) frame[i] = 0xA5;
  return reinterpret_cast<std::uintptr_t>(&frame[0]);
}

// A joined thread's stack stays mapped (the C library keeps it for the next
// thread), so what the thread's work left there must be gone as it ends:
// here, from std::thread and from a thread made with pthread_create itself.
TEST(WipeFreedMemory, AThreadWipesItsStackAsItEnds) {
  constexpr std::size_t kSize = 8192;
  auto leftOf = [&](std::uintptr_t frame) {
    // Read through /proc/self/mem: a stack the library did give back reads
    // as an error, not a fault.
    std::vector<std::uint8_t> bytes(kSize);
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    const ssize_t got = pread(mem, bytes.data(), kSize, static_cast<off_t>(frame));
    close(mem);
    std::size_t left = 0;
    for (ssize_t i = 0; i < got; ++i) left += bytes[static_cast<std::size_t>(i)] == 0xA5;
    return left;
  };
  std::uintptr_t frame = 0;
  std::thread([&] { frame = FillDeepFrame(kSize); }).join();
  EXPECT_EQ(leftOf(frame), 0u);

  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, nullptr,
                [](void* out) -> void* {
                  *static_cast<std::uintptr_t*>(out) = FillDeepFrame(kSize);
                  return out;
                },
                &frame),
            0);
  void* result = nullptr;
  ASSERT_EQ(pthread_join(thread, &result), 0);
  EXPECT_EQ(result, &frame);  // the routine's result is passed on
  EXPECT_EQ(leftOf(frame), 0u);
}

}  // namespace
