/*
 * Fills a buffer from getrandom, going round again until the whole size is written.
 */
#include "platform/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/error.h"

namespace quillbox::platform {

void SecureRandomBytes(void* data, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::getrandom(out, size, 0);
    if (n < 0) {
      // A signal that interrupted the call left nothing written, so the same range is asked for
      // again.
      if (errno == EINTR) continue;
      throw Error(std::string("The system's random source failed. ") + std::strerror(errno));
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace quillbox::platform
