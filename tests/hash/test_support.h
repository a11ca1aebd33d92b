// Shared helpers of the hash library tests: hex conversion, OpenSSL as the
// independent reference, a SHA-256 that is not a TSHA2_256 (to drive the
// general HMAC and PBKDF2 paths), and the switch between compression
// implementations.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bytes.h"

#include "hash/hash.h"
#include "hash/sha2_256.h"
#include "platform/cpu_features.h"

namespace quillbox::hash::testing {

using quillbox::testing::Bytes;
using quillbox::testing::FromHex;
using quillbox::testing::FromText;
using quillbox::testing::RandomBytes;
using quillbox::testing::RandomSize;

inline Bytes OpenSslSha256(const Bytes& message) {
  Bytes digest(32);
  EVP_Digest(message.data(), message.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
  return digest;
}

inline Bytes OpenSslHmacSha256(const Bytes& key, const Bytes& message) {
  Bytes mac(32);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
       mac.data(), &length);
  return mac;
}

inline Bytes OpenSslPbkdf2Sha256(const Bytes& password, const Bytes& salt, int iterations,
                                 std::size_t length) {
  Bytes key(length);
  PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                    static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                    iterations, EVP_sha256(), static_cast<int>(length), key.data());
  return key;
}

// SHA-256 behind a plain THash: HMAC and PBKDF2 cannot recognise it, so they
// take their general paths. Provides no Clone.
class ForwardingHash : public THash {
 public:
  ForwardingHash() : THash(32, 64), inner_(NewSHA2_256()) {}
  void Initialize() override { inner_->Initialize(); }
  using THash::UpdateBytes;
  void UpdateBytes(const Bytes& data, std::int32_t index, std::int32_t length) override {
    inner_->UpdateBytes(data, index, length);
  }
  std::shared_ptr<IHashResult> Final() override { return inner_->Final(); }

 private:
  std::shared_ptr<IHash> inner_;
};

// The hashes HMAC and PBKDF2 are tested over: a recognised SHA-256 (the fast
// paths with precomputed pad states) and one they cannot recognise (the
// general paths through the interfaces). Both must agree with the standards.
struct HashKind {
  const char* label;
  std::function<std::shared_ptr<IHash>()> make;
};

inline const HashKind kHashKinds[] = {
    {"TSHA2_256", [] { return NewSHA2_256(); }},
    {"general hash", [] { return std::make_shared<ForwardingHash>(); }},
};

// The compression implementations every vector runs through.
enum class Implementation { kPortable, kShaNi };

inline void PrintTo(Implementation implementation, std::ostream* os) {
  *os << (implementation == Implementation::kPortable ? "portable" : "sha-ni");
}

inline std::string ImplementationLabel(const ::testing::TestParamInfo<Implementation>& info) {
  return info.param == Implementation::kPortable ? "portable" : "shani";
}

// Forces the chosen implementation for hashes started during the test; a
// path the processor lacks is skipped visibly.
class ImplementationTest : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    if (GetParam() == Implementation::kShaNi && !platform::DetectedFeatures().shani) {
      GTEST_SKIP() << "processor has no SHA extensions";
    }
    platform::ForcePortable(GetParam() == Implementation::kPortable);
    TSHA2_256 probe;
    probe.Initialize();
    ASSERT_STREQ(probe.ImplementationName(),
                 GetParam() == Implementation::kPortable ? "portable" : "sha-ni");
  }
  void TearDown() override { platform::ForcePortable(false); }
};

#define QUILLBOX_INSTANTIATE_IMPLEMENTATIONS(suite)                                                \
  INSTANTIATE_TEST_SUITE_P(, suite,                                                                \
                           ::testing::Values(::quillbox::hash::testing::Implementation::kPortable, \
                                             ::quillbox::hash::testing::Implementation::kShaNi),   \
                           ::quillbox::hash::testing::ImplementationLabel)

}  // namespace quillbox::hash::testing
