// Process hardening applied once at start, before any secret is read: the
// process writes no core file and becomes non-dumpable, which also keeps
// other processes of the same user from attaching a debugger or reading its
// memory through /proc.
#pragma once

namespace quillbox::platform {

// Sets PR_SET_DUMPABLE to 0 and RLIMIT_CORE to 0 (soft and hard). True when
// both took effect; a failure leaves the process as it was and is not fatal.
bool HardenProcess();

}  // namespace quillbox::platform
