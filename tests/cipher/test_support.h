// Shared helpers of the cipher component tests: hex and random bytes, OpenSSL
// as the independent reference, and the fixture that runs a test once per
// AES implementation.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bytes.h"

#include "cipher/rijndael.h"
#include "platform/cpu_features.h"

namespace quillbox::cipher::testing {

using quillbox::testing::Bytes;
using quillbox::testing::FromHex;
using quillbox::testing::FromText;
using quillbox::testing::RandomBytes;
using quillbox::testing::RandomSize;

// ---- OpenSSL as the reference ----

inline const EVP_CIPHER* OpenSslCipher(const char* mode, std::size_t keyBytes) {
  const std::string name = "aes-" + std::to_string(keyBytes * 8) + "-" + mode;
  return EVP_get_cipherbyname(name.c_str());
}

// One EVP pass without padding; `mode` is "ecb", "cbc", "cfb8", "cfb", "ofb"
// or "ctr".
inline Bytes OpenSsl(const char* mode, bool encrypt, const Bytes& key, const Bytes& iv,
                     const Bytes& input) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  EXPECT_EQ(1, EVP_CipherInit_ex(ctx.get(), OpenSslCipher(mode, key.size()), nullptr, key.data(),
                                 iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0));
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  Bytes output(input.size() + 16);
  int length = 0;
  EXPECT_EQ(1, EVP_CipherUpdate(ctx.get(), output.data(), &length, input.data(),
                                static_cast<int>(input.size())));
  output.resize(static_cast<std::size_t>(length));
  return output;
}

// The raw block operation E_key(block).
inline Bytes OpenSslEncryptBlock(const Bytes& key, const Bytes& block) {
  return OpenSsl("ecb", true, key, {}, block);
}

inline Bytes OpenSslDigest(const EVP_MD* md, const Bytes& message) {
  Bytes digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
  EVP_Digest(message.data(), message.size(), digest.data(), nullptr, md, nullptr);
  return digest;
}

// ---- one run per implementation ----

enum class Path { Portable, AesNi, Vaes, BlockByBlock };

inline const char* PathName(const ::testing::TestParamInfo<Path>& info) {
  switch (info.param) {
    case Path::Portable:
      return "Portable";
    case Path::AesNi:
      return "AesNi";
    case Path::Vaes:
      return "Vaes";
    case Path::BlockByBlock:
      return "BlockByBlock";
  }
  return "Unknown";
}

inline bool CpuHasAesNi() {
  const platform::CpuFeatures& cpu = platform::DetectedFeatures();
  return cpu.aesni && cpu.sse41;
}

inline bool CpuHasVaes() {
  const platform::CpuFeatures& cpu = platform::DetectedFeatures();
  return CpuHasAesNi() && cpu.vaes && cpu.avx2;
}

// TRijndael with its bulk kernels bypassed: every mode runs on the generic
// whole-block code of TBlockCipher128 over single-block calls.
class BlockByBlockRijndael final : public TRijndael {
 protected:
  void RunKernel(modes::Kernel kernel, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t count) override {
    TBlockCipher128::RunKernel(kernel, in, out, count);
  }
};

// Portable: the fast paths forced off. AesNi: VAES withheld. Vaes: the
// fastest path. Each skipped visibly without its CPU features. BlockByBlock:
// the generic mode code on whatever the CPU offers.
class PerImplementation : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    platform::ForcePortable(GetParam() == Path::Portable);
    platform::ForceNoVaes(GetParam() == Path::AesNi);
    if (GetParam() == Path::AesNi && !CpuHasAesNi()) {
      GTEST_SKIP() << "this CPU has no AES-NI; the AES-NI path is not tested";
    }
    if (GetParam() == Path::Vaes && !CpuHasVaes()) {
      GTEST_SKIP() << "this CPU has no VAES with AVX2; the VAES path is not tested";
    }
  }
  void TearDown() override {
    platform::ForcePortable(false);
    platform::ForceNoVaes(false);
  }

  std::unique_ptr<TRijndael> NewCipher() const {
    if (GetParam() == Path::BlockByBlock) return std::make_unique<BlockByBlockRijndael>();
    return std::make_unique<TRijndael>();
  }

  // Keys a new cipher and checks that the intended path was chosen.
  std::unique_ptr<TRijndael> Keyed(const Bytes& key, const Bytes& iv) const {
    auto cipher = NewCipher();
    cipher->KeyRaw(key.data(), static_cast<std::uint32_t>(key.size() * 8),
                   iv.empty() ? nullptr : iv.data());
    if (GetParam() == Path::Portable) {
      EXPECT_STREQ("portable", cipher->ImplementationName());
    }
    if (GetParam() == Path::AesNi) {
      EXPECT_STREQ("aes-ni", cipher->ImplementationName());
    }
    if (GetParam() == Path::Vaes) {
      EXPECT_STREQ("vaes", cipher->ImplementationName());
    }
    return cipher;
  }
};

#define QUILLBOX_PER_IMPLEMENTATION(Suite) \
  INSTANTIATE_TEST_SUITE_P(                \
      Implementations, Suite,              \
      ::testing::Values(Path::Portable, Path::AesNi, Path::Vaes, Path::BlockByBlock), PathName)

}  // namespace quillbox::cipher::testing
