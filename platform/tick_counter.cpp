/*
 * Joins the monotonic clock's seconds and nanoseconds into whole milliseconds.
 */
#include "platform/tick_counter.h"

#include <time.h>

namespace quillbox::platform {

std::uint64_t TickCountMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Fractions are dropped: 2 s and 1,999,999 ns give 2001.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace quillbox::platform
