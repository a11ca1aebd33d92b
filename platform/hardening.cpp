#include "platform/hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace quillbox::platform {

bool HardenProcess() {
  // The limit first: even while the flag is still being set, a crash writes
  // nothing.
  const rlimit none{0, 0};
  const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
  const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  return noCore && notDumpable;
}

}  // namespace quillbox::platform
