/*
 * Builds exact-length reads and stream-to-stream copies on the virtual Read and Write, which
 * derived classes supply.
 */
#include "platform/stream.h"

#include <algorithm>
#include <array>

#include "platform/secure_zero.h"

namespace quillbox::platform {

void Stream::ReadBuffer(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = Read(out + done, count - done);
    // A Read that returns 0 makes no progress, so without this exit the loop would never end.
    if (n == 0) throw EStreamError(kStreamReadError);
    done += n;
  }
}

void Stream::CopyFrom(Stream& source, std::uint64_t count) {
  std::array<std::uint8_t, 65536> chunk;
  while (count > 0) {
    // A count of 100000 is copied as 65536 bytes and then 34464.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk.size()));
    source.ReadBuffer(chunk.data(), n);
    Write(chunk.data(), n);
    count -= n;
  }
  // The copy may have carried plaintext or key material.
  secure_zero(chunk.data(), chunk.size());
}

}  // namespace quillbox::platform
