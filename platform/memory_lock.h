// Keeping secrets out of swap: the pages that hold a password copy or key
// bytes are locked in memory (mlock) for as long as the secret lives. Best
// effort: a lock refused by RLIMIT_MEMLOCK or a missing privilege is not an
// error, the secret is still wiped after use.
//
// Locks do not nest: unlocking a range unlocks its whole pages, also for
// another secret that shares one of them. Such a neighbour stays wiped after
// use; it only loses its protection from swap for the rest of its life.
#pragma once

#include <cstddef>

namespace quillbox::platform {

// Locks the pages that hold [data, data + size); true when they are locked.
// Nothing happens for size 0.
bool LockMemory(const void* data, std::size_t size);
// Unlocks them again; call it after the secret was wiped.
void UnlockMemory(const void* data, std::size_t size);

}  // namespace quillbox::platform
