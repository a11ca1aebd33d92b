// A monotonic millisecond counter: never goes back, unaffected by clock changes.
#pragma once

#include <cstdint>

namespace quillbox::platform {

std::uint64_t TickCountMs();

}  // namespace quillbox::platform
