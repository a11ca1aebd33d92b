// Keeping secrets out of swap: the pages that hold a password copy or key
// bytes are locked in memory (mlock) for as long as the secret lives. Best
// effort: a lock refused by RLIMIT_MEMLOCK or a missing privilege is not an
// error, the secret is still wiped after use.
//
// The kernel's locks do not nest (one munlock unlocks a page for every secret
// on it), so the locks are counted per page here: a page is locked when its
// first secret arrives and unlocked when its last one has gone. That also
// spares the system calls for the many short secrets (per-file keys) that
// land on a page a longer-lived one (the session's password) holds locked.
#pragma once

#include <cstddef>

namespace quillbox::platform {

// Locks the pages that hold [data, data + size); true when they are locked.
// Nothing happens for size 0.
bool LockMemory(const void* data, std::size_t size);
// Gives up that lock again; call it after the secret was wiped, once for each
// LockMemory of the range that returned true.
void UnlockMemory(const void* data, std::size_t size);

// While one lives, a few pages whose secrets have gone stay locked (they hold
// nothing but wiped bytes) for the secrets to come: a batch keys a cipher for
// every file, and locking and unlocking the same heap pages for each one
// costs the kernel more than the keying. They are unlocked when the last one
// goes, and first of all when the limit for locked memory is reached.
class KeepSecretPagesLocked {
 public:
  KeepSecretPagesLocked();
  ~KeepSecretPagesLocked();
  KeepSecretPagesLocked(const KeepSecretPagesLocked&) = delete;
  KeepSecretPagesLocked& operator=(const KeepSecretPagesLocked&) = delete;
};

}  // namespace quillbox::platform
