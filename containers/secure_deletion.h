// Secure deletion: every byte of a file is overwritten once with
// pseudo-random data that is flushed to the device, then the file gets a
// random name, is emptied and removed.
#pragma once

#include <cstddef>
#include <string>

#include "platform/pseudo_random.h"

namespace quillbox::containers {

inline constexpr std::size_t kWipeBufferSize = 1000000;
// Files larger than this report their progress while they are overwritten.
inline constexpr std::uint64_t kProgressThreshold = 104857600;

// n characters, each uniform over 0-9, a-z and A-Z.
std::string RandomName(std::size_t n, platform::PseudoRandom& generator);

// Creates the file at path anew, empty, and closes it; errors are ignored.
void TruncateFile(const std::string& path);

}  // namespace quillbox::containers
