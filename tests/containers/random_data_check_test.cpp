// The wrong-password judgement on decrypted bytes. Noise comes from AES under
// a random key (what a wrong password yields), not from the check's own view.
#include <openssl/evp.h>

#include <random>

#include <gtest/gtest.h>

#include "containers/random_data_check.h"
#include "test_support.h"

namespace qc = quillbox::containers;
using namespace quillbox::containers::testing;

namespace {

// AES-256-CTR keystream under a random key: what decrypting under a wrong
// key gives, byte for byte indistinguishable.
Bytes Noise(std::size_t size, unsigned seed) {
  // The seed alone picks the test data: the key is drawn from seed and the IV from seed + 1, so a
  // failing size and seed can be run again.
  const Bytes key = RandomBytes(32, seed), iv = RandomBytes(16, seed + 1);
  Bytes out(size), zeros(size);
  int n = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key.data(), iv.data());
  // Encrypting zeros leaves the bare keystream. CTR is a stream mode, so it adds no padding and
  // fills exactly size bytes without a final call.
  EVP_EncryptUpdate(ctx, out.data(), &n, zeros.data(), static_cast<int>(size));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

Bytes WithPrefix(const std::string& prefix, Bytes body) {
  // Overwrites the start of the body, so the length stays the same. The body must be at least as
  // long as the prefix, since std::copy checks no bounds.
  std::copy(prefix.begin(), prefix.end(), body.begin());
  return body;
}

}  // namespace

TEST(RandomDataCheck, NoiseOfSixteenBytesOrMoreIsRecognised) {
  std::mt19937 rng(11);
  int missed = 0;
  const int trials = 20000;
  for (int i = 0; i < trials; ++i) {
    // Every 50th trial may reach 16 + 65535 = 65551 bytes; the others stay between 16 and 527,
    // which keeps 20000 trials quick.
    const std::size_t size = 16 + rng() % (i % 50 == 0 ? 65536 : 512);
    missed += !qc::LooksLikeRandomData(Noise(size, static_cast<unsigned>(i)));
  }
  // At least 99.9 % must be caught; the check's own misses are about 1 in 10^4.
  EXPECT_LE(missed, trials / 1000);
}

TEST(RandomDataCheck, RealKindsOfDataAreNot) {
  struct Case {
    const char* what;
    Bytes sample;
  };
  std::vector<std::uint8_t> counters;
  // Multiples of 7 as 32-bit values, low byte first: i = 100 gives 700, stored as BC 02 00 00. The
  // 1024 values end at 7161, so the upper two bytes are always zero.
  for (std::uint32_t i = 0; counters.size() < 4096; ++i) {
    for (int k = 0; k < 4; ++k) counters.push_back(static_cast<std::uint8_t>((i * 7) >> (8 * k)));
  }
  Bytes ordered;
  // Each value occurs exactly four times, so byte counts alone look perfectly uniform; only the
  // order sets this sample apart from noise.
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) ordered.push_back(static_cast<std::uint8_t>(b));
  }
  // Fifteen bytes is one below the shortest noise tried above. In the signature cases only the
  // prefix differs from noise. Prefixes containing a zero byte need an explicit length, or the
  // string would end there.
  const Case cases[] = {
      {"15 bytes of noise", Noise(15, 1)},
      {"every byte value in order", ordered},
      {"ASCII text", TextBytes(5000)},
      {"UTF-8 text", ToBytes(std::string(200, ' ') + "Gr\xC3\xBC\xC3\x9F"
                                                     "e \xF0\x9F\x91\x8B")},
      {"UTF-16 text", ToBytes(reference::Utf16Le(u"some UTF-16 text without a mark"))},
      {"zeros", Bytes(4096, 0)},
      {"little-endian counters", counters},
      {"gzip", WithPrefix(std::string("\x1F\x8B\x08", 3), Noise(4096, 2))},
      {"zip", WithPrefix("PK\x03\x04", Noise(4096, 3))},
      {"xz", WithPrefix(std::string("\xFD"
                                    "7zXZ\x00",
                                    6),
                        Noise(4096, 4))},
      {"zstd", WithPrefix("\x28\xB5\x2F\xFD", Noise(4096, 5))},
      {"png", WithPrefix("\x89PNG\r\n\x1A\n", Noise(4096, 6))},
      {"jpeg", WithPrefix("\xFF\xD8\xFF", Noise(4096, 7))},
      {"mp4", WithPrefix(std::string("\0\0\0\x20"
                                     "ftyp",
                                     8),
                         Noise(4096, 8))},
      {"pdf", WithPrefix("%PDF-1.7", Noise(4096, 9))},
      {"elf", WithPrefix("\x7F"
                         "ELF",
                         Noise(4096, 10))},
  };
  for (const auto& c : cases) EXPECT_FALSE(qc::LooksLikeRandomData(c.sample)) << c.what;
}
