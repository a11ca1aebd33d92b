/*
 * Chooses between the SHA-NI and the portable compression functions, and gives the portable ones
 * their multi-block form. The Select functions test the usable processor features at each call and
 * return a plain function pointer, which the name functions can later turn into a label. The
 * portable versions run their block function over the input in order, with state carrying the
 * result from block to block.
 */
#include "platform/sha_compress.h"

#include "platform/cpu_features.h"
#include "platform/secure_zero.h"
#include "platform/sha_portable.h"

namespace quillbox::platform {
namespace {

bool ShaNiUsable() {
  // The SHA-NI functions are also compiled for SSE4.1 and SSSE3, so the SHA bit alone is not
  // enough.
  const CpuFeatures cpu = UsableCpu();
  return cpu.shani && cpu.sse41 && cpu.ssse3;
}

// The message schedule is derived from the message, which may be key
// material: one schedule for all blocks, wiped afterwards.
template <std::size_t kScheduleWords>
void CompressBlocksWiping(void (*compressBlock)(std::uint32_t*, const std::uint8_t*,
                                                std::uint32_t*),
                          std::uint32_t* state, const std::uint8_t* data, std::size_t blocks) {
  std::uint32_t w[kScheduleWords];
  for (std::size_t i = 0; i < blocks; ++i) compressBlock(state, data + 64 * i, w);
  secure_zero(w, sizeof w);
}

}  // namespace

void Sha256CompressPortable(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks) {
  CompressBlocksWiping<kSha256ScheduleWords>(Sha256CompressBlock, state, data, blocks);
}

void Sha1CompressPortable(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks) {
  CompressBlocksWiping<kSha1ScheduleWords>(Sha1CompressBlock, state, data, blocks);
}

Sha256CompressFn SelectSha256Compress() {
  return ShaNiUsable() ? &Sha256CompressShaNi : &Sha256CompressPortable;
}

Sha1CompressFn SelectSha1Compress() {
  return ShaNiUsable() ? &Sha1CompressShaNi : &Sha1CompressPortable;
}

// Any pointer other than the SHA-NI function, null included, is reported as portable.
const char* Sha256ImplementationName(Sha256CompressFn fn) {
  return fn == &Sha256CompressShaNi ? "sha-ni" : "portable";
}

const char* Sha1ImplementationName(Sha1CompressFn fn) {
  return fn == &Sha1CompressShaNi ? "sha-ni" : "portable";
}

}  // namespace quillbox::platform
