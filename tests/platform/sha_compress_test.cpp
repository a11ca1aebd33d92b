// The SHA-256 and SHA-1 compression functions with their shared initial
// values and padding, every implementation through the same cases: published
// digests, OpenSSL's EVP digests of random messages of every length around the
// padding boundaries, and one multi-block call against block-by-block calls.
#include <openssl/evp.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cpu_features.h"
#include "platform/sha_compress.h"
#include "platform/sha_message.h"

namespace qp = quillbox::platform;

namespace {

using Bytes = std::vector<std::uint8_t>;
using CompressFn = void (*)(std::uint32_t*, const std::uint8_t*, std::size_t);

struct Implementation {
  const char* name;
  CompressFn compress;
  bool needsShaNi;
  std::vector<std::uint32_t> initial;  // H(0)
  const EVP_MD* (*reference)();
  // Published digests, in the order of Messages().
  std::vector<std::string> digests;
};

const std::vector<std::uint32_t> kSha1Initial(std::begin(qp::kSha1InitialHash),
                                              std::end(qp::kSha1InitialHash));
const std::vector<std::uint32_t> kSha256Initial(std::begin(qp::kSha256InitialHash),
                                                std::end(qp::kSha256InitialHash));

// FIPS 180-4 examples (NIST CSRC "Examples with Intermediate Values"): "abc",
// the 448-bit and the 896-bit messages; FIPS 180-2 Appendix B.3 / A.3: one
// million 'a'; and the empty message (NIST CAVP SHA1ShortMsg / SHA256ShortMsg,
// Len = 0).
std::vector<std::string> Messages() {
  return {"abc", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnop"
          "qrlmnopqrsmnopqrstnopqrstu",
          std::string(1000000, 'a'), ""};
}

const std::vector<std::string> kSha1Digests = {
    "a9993e364706816aba3e25717850c26c9cd0d89d", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
    "a49b2446a02c645bf419f995b67091253a04a259", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
    "da39a3ee5e6b4b0d3255bfef95601890afd80709"};
const std::vector<std::string> kSha256Digests = {
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
    "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"};

const Implementation kImplementations[] = {
    {"Sha256Portable", qp::Sha256CompressPortable, false, kSha256Initial, EVP_sha256,
     kSha256Digests},
    {"Sha256ShaNi", qp::Sha256CompressShaNi, true, kSha256Initial, EVP_sha256, kSha256Digests},
    {"Sha1Portable", qp::Sha1CompressPortable, false, kSha1Initial, EVP_sha1, kSha1Digests},
    {"Sha1ShaNi", qp::Sha1CompressShaNi, true, kSha1Initial, EVP_sha1, kSha1Digests},
};

bool ShaNiPresent() {
  const qp::CpuFeatures& cpu = qp::DetectedFeatures();
  return cpu.shani && cpu.sse41 && cpu.ssse3;
}

// The shared initial value and padding around the compression under test:
// whole blocks in one call, then the one or two padded final blocks.
Bytes Digest(const Implementation& impl, const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint32_t> state = impl.initial;
  const std::size_t whole = size / 64;
  if (whole > 0) impl.compress(state.data(), data, whole);
  std::uint8_t tail[64 + qp::kShaMaxPadding] = {};
  const std::size_t rest = size % 64;
  if (rest > 0) std::memcpy(tail, data + whole * 64, rest);
  std::uint8_t pad[qp::kShaMaxPadding];
  const std::size_t padSize = qp::ShaPadding(size, pad);
  std::memcpy(tail + rest, pad, padSize);
  EXPECT_EQ((rest + padSize) % 64, 0u) << "size " << size;
  impl.compress(state.data(), tail, (rest + padSize) / 64);
  Bytes digest;
  for (std::uint32_t word : state) {
    for (int shift = 24; shift >= 0; shift -= 8)
      digest.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  return digest;
}

Bytes Reference(const Implementation& impl, const std::uint8_t* data, std::size_t size) {
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(data, size, digest.data(), &length, impl.reference(), nullptr), 1);
  digest.resize(length);
  return digest;
}

std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

Bytes Random(std::mt19937& gen, std::size_t size) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  return bytes;
}

class ShaCompress : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    if (GetParam().needsShaNi && !ShaNiPresent()) GTEST_SKIP() << "this CPU lacks SHA-NI";
  }
};

TEST_P(ShaCompress, PublishedDigests) {
  const auto messages = Messages();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(messages[i].data());
    EXPECT_EQ(Hex(Digest(GetParam(), data, messages[i].size())), GetParam().digests[i])
        << "message " << i;
  }
}

// Every length around the padding boundaries, random lengths up to 2000, and
// a few MiB so the multi-block path runs long.
TEST_P(ShaCompress, MatchesOpenSslOnRandomMessages) {
  std::mt19937 gen(20240501);
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 192; ++n) sizes.push_back(n);
  for (int i = 0; i < 200; ++i) sizes.push_back(gen() % 2001);
  sizes.push_back(3 * 1024 * 1024 + 17);
  for (std::size_t size : sizes) {
    const Bytes message = Random(gen, size);
    ASSERT_EQ(Hex(Digest(GetParam(), message.data(), size)),
              Hex(Reference(GetParam(), message.data(), size)))
        << "size " << size;
  }
}

// A multi-block call carries the chaining value from block to block exactly
// as separate calls do, starting from an arbitrary state.
TEST_P(ShaCompress, MultiBlockCallEqualsSingleBlockCalls) {
  std::mt19937 gen(7);
  const std::size_t blocks = 37;
  const Bytes message = Random(gen, blocks * 64);
  std::vector<std::uint32_t> start(GetParam().initial.size());
  for (auto& word : start) word = static_cast<std::uint32_t>(gen());

  std::vector<std::uint32_t> together = start;
  GetParam().compress(together.data(), message.data(), blocks);
  std::vector<std::uint32_t> apart = start;
  for (std::size_t i = 0; i < blocks; ++i)
    GetParam().compress(apart.data(), message.data() + 64 * i, 1);
  EXPECT_EQ(together, apart);

  std::vector<std::uint32_t> none = start;
  GetParam().compress(none.data(), message.data(), 0);
  EXPECT_EQ(none, start);
}

INSTANTIATE_TEST_SUITE_P(AllImplementations, ShaCompress, ::testing::ValuesIn(kImplementations),
                         [](const auto& info) { return std::string(info.param.name); });

// The portable switch wins over the CPU; without it SHA-NI is chosen when present.
TEST(ShaCompressSelection, FollowsThePortableSwitch) {
  qp::ForcePortable(true);
  EXPECT_EQ(qp::SelectSha256Compress(), &qp::Sha256CompressPortable);
  EXPECT_EQ(qp::SelectSha1Compress(), &qp::Sha1CompressPortable);
  EXPECT_STREQ(qp::Sha256ImplementationName(qp::SelectSha256Compress()), "portable");
  qp::ForcePortable(false);
  const bool shaNi = ShaNiPresent();
  EXPECT_EQ(qp::SelectSha256Compress() == &qp::Sha256CompressShaNi, shaNi);
  EXPECT_EQ(qp::SelectSha1Compress() == &qp::Sha1CompressShaNi, shaNi);
  EXPECT_STREQ(qp::Sha1ImplementationName(qp::SelectSha1Compress()), shaNi ? "sha-ni" : "portable");
}

}  // namespace
