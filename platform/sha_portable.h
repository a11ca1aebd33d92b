// The portable SHA-256 and SHA-1 block functions behind Sha256CompressPortable
// and Sha1CompressPortable (internal to platform/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillbox::platform {

// One 64-byte block into `state`; `w` is room for the message schedule, of
// the algorithm's kScheduleWords words.
void Sha256CompressBlock(std::uint32_t* state, const std::uint8_t* block, std::uint32_t* w);
void Sha1CompressBlock(std::uint32_t* state, const std::uint8_t* block, std::uint32_t* w);
inline constexpr std::size_t kSha256ScheduleWords = 64;
inline constexpr std::size_t kSha1ScheduleWords = 80;

}  // namespace quillbox::platform
