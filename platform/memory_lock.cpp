#include "platform/memory_lock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace quillbox::platform {
namespace {

struct PageLocks {
  std::mutex mutex;
  // How many locked secrets each locked page holds, by page address.
  std::unordered_map<std::uintptr_t, std::size_t> counts;
};

PageLocks& Locks() {
  // Never destroyed: a secret with static storage may be unlocked after the
  // end of main.
  static auto* locks = new PageLocks;
  return *locks;
}

struct PageRange {
  std::uintptr_t first;
  std::uintptr_t end;
};

std::uintptr_t PageSize() {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return page;
}

PageRange PagesOf(const void* data, std::size_t size) {
  const auto page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  return {start & ~(page - 1), (start + size + page - 1) & ~(page - 1)};
}

void Unlock(std::uintptr_t first, std::uintptr_t end) {
  if (first < end) munlock(reinterpret_cast<const void*>(first), end - first);
}

}  // namespace

bool LockMemory(const void* data, std::size_t size) {
  if (size == 0) return false;
  const auto [first, end] = PagesOf(data, size);
  auto& locks = Locks();
  const std::lock_guard guard(locks.mutex);
  bool allCounted = true;
  for (auto page = first; page < end && allCounted; page += PageSize())
    allCounted = locks.counts.contains(page);
  // Locking pages that are locked already is harmless, so the range is
  // locked in one call whenever one of its pages is new.
  if (!allCounted && mlock(reinterpret_cast<const void*>(first), end - first) != 0) {
    // The pages that were locked before stay locked for their own secrets.
    for (auto page = first; page < end; page += PageSize())
      if (!locks.counts.contains(page)) Unlock(page, page + PageSize());
    return false;
  }
  for (auto page = first; page < end; page += PageSize()) ++locks.counts[page];
  return true;
}

void UnlockMemory(const void* data, std::size_t size) {
  if (size == 0) return;
  const auto [first, end] = PagesOf(data, size);
  auto& locks = Locks();
  const std::lock_guard guard(locks.mutex);
  // Pages freed together are unlocked in one call per run of them.
  auto run = first;
  for (auto page = first; page < end; page += PageSize()) {
    const auto found = locks.counts.find(page);
    if (found != locks.counts.end() && --found->second == 0) {
      locks.counts.erase(found);
      continue;
    }
    Unlock(run, page);
    run = page + PageSize();
  }
  Unlock(run, end);
}

}  // namespace quillbox::platform
