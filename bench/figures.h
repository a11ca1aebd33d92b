// The comparisons against OpenSSL. Each first checks that both sides produce
// the same bytes (a ratio of wrong code means nothing), prints what it
// measured, and returns its figure(s) as our throughput over OpenSSL's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/harness.h"

namespace quillbox::bench {

using Bytes = std::vector<std::uint8_t>;

// The throughput figures run on buffers of this size unless they say otherwise.
inline constexpr std::size_t kBufferSize = 1 << 20;

// `size` pseudo-random bytes, the same for the same seed.
Bytes RandomBytes(std::size_t size, unsigned seed);

// aes256-cbc-encrypt, aes256-cbc-decrypt, aes256-ctr on 1 MiB, and
// aes256-cbc-decrypt-16k on 16 KiB.
std::vector<Figure> AesFigures();
// aes256-cbc-encrypt-portable: our portable code against whatever OpenSSL
// runs in this process (the caller restricts it through OPENSSL_ia32cap).
Figure AesPortableFigure();

// sha256 (hash library), sha256-component, sha1 (cipher components) on 1 MiB,
// and pbkdf2-sha256-1000 in derivations per second.
std::vector<Figure> HashFigures();

// Stops the program when our output differs from OpenSSL's.
void RequireSame(bool same, const char* what);

}  // namespace quillbox::bench
