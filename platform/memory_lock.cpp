#include "platform/memory_lock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quillbox::platform {
namespace {

// How many pages without a secret stay locked for the next ones while pages
// are kept (see KeepSecretPagesLocked): a file's keys and password copy need
// a few.
constexpr std::size_t kKeptPages = 16;

struct PageLocks {
  std::mutex mutex;
  // How many locked secrets each locked page holds, by page address; a kept
  // page holds none.
  std::unordered_map<std::uintptr_t, std::size_t> counts;
  std::vector<std::uintptr_t> kept;  // the oldest first
  int keepers = 0;
};

PageLocks& Locks() {
  // Never destroyed: a secret with static storage may be unlocked after the
  // end of main.
  static auto* locks = new PageLocks;
  return *locks;
}

std::uintptr_t PageSize() {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return page;
}

struct PageRange {
  std::uintptr_t first;
  std::uintptr_t end;
};

PageRange PagesOf(const void* data, std::size_t size) {
  const auto page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  return {start & ~(page - 1), (start + size + page - 1) & ~(page - 1)};
}

void Unlock(std::uintptr_t first, std::uintptr_t end) {
  if (first < end) munlock(reinterpret_cast<const void*>(first), end - first);
}

void ForgetKept(PageLocks& locks, std::size_t leave) {
  while (locks.kept.size() > leave) {
    const auto page = locks.kept.front();
    locks.kept.erase(locks.kept.begin());
    locks.counts.erase(page);
    Unlock(page, page + PageSize());
  }
}

// A page whose last secret has gone: kept locked for the next one while
// pages are kept, else unlocked. True when it was kept.
bool Keep(PageLocks& locks, std::uintptr_t page) {
  if (locks.keepers == 0) return false;
  locks.kept.push_back(page);
  ForgetKept(locks, kKeptPages);
  return true;
}

bool LockPages(PageLocks& locks, std::uintptr_t first, std::uintptr_t end) {
  bool allCounted = true;
  for (auto page = first; page < end && allCounted; page += PageSize())
    allCounted = locks.counts.contains(page);
  // Locking pages that are locked already is harmless, so the range is
  // locked in one call whenever one of its pages is new.
  if (allCounted || mlock(reinterpret_cast<const void*>(first), end - first) == 0) return true;
  // The pages that were locked before stay locked for their own secrets.
  for (auto page = first; page < end; page += PageSize())
    if (!locks.counts.contains(page)) Unlock(page, page + PageSize());
  return false;
}

}  // namespace

bool LockMemory(const void* data, std::size_t size) {
  if (size == 0) return false;
  const auto [first, end] = PagesOf(data, size);
  auto& locks = Locks();
  const std::lock_guard guard(locks.mutex);
  if (!LockPages(locks, first, end)) {
    // The kept pages may be what the limit for locked memory lacks.
    if (locks.kept.empty()) return false;
    ForgetKept(locks, 0);
    if (!LockPages(locks, first, end)) return false;
  }
  for (auto page = first; page < end; page += PageSize()) {
    if (++locks.counts[page] == 1) std::erase(locks.kept, page);
  }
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
      if (Keep(locks, page)) {
        Unlock(run, page);
        run = page + PageSize();
      } else {
        locks.counts.erase(found);
      }
      continue;
    }
    Unlock(run, page);
    run = page + PageSize();
  }
  Unlock(run, end);
}

KeepSecretPagesLocked::KeepSecretPagesLocked() {
  auto& locks = Locks();
  const std::lock_guard guard(locks.mutex);
  ++locks.keepers;
}

KeepSecretPagesLocked::~KeepSecretPagesLocked() {
  auto& locks = Locks();
  const std::lock_guard guard(locks.mutex);
  if (--locks.keepers == 0) ForgetKept(locks, 0);
}

}  // namespace quillbox::platform
