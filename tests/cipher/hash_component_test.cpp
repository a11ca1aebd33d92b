// The SHA-1 and SHA-256 components against FIPS 180-4 examples and OpenSSL,
// on each compression implementation (portable forced, SHA-NI when present).
#include <string.h>

#include <functional>

#include "cipher/sha1_component.h"
#include "cipher/sha256_component.h"
#include "tests/cipher/test_support.h"

namespace quillbox::cipher::testing {
namespace {

// The expected digests are hex text and go through FromHex before they are compared. `create` and
// `reference` are plain function pointers, so the lambdas used for `create` must capture nothing.
struct Algorithm {
  const char* name;
  std::unique_ptr<TMdHashComponent> (*create)();
  const EVP_MD* (*reference)();
  std::size_t digestBytes;
  const char* abc;  // FIPS 180 example digests
  const char* message448;
  const char* millionA;
  const char* empty;
};

const Algorithm kSha1 = {
    "SHA1",
    [] { return std::unique_ptr<TMdHashComponent>(new TSha1Component); },
    EVP_sha1,
    20,
    "a9993e364706816aba3e25717850c26c9cd0d89d",
    "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
    "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
    "da39a3ee5e6b4b0d3255bfef95601890afd80709",
};

const Algorithm kSha256 = {
    "SHA256",
    [] { return std::unique_ptr<TMdHashComponent>(new TSha256Component); },
    EVP_sha256,
    32,
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
};

// The parameter only points to its algorithm, so the tables above must live as long as the tests,
// as namespace-scope constants do.
struct Param {
  const Algorithm* algorithm;
  bool portable;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Param;
// otherwise failures would show the parameter as raw bytes.
void PrintTo(const Param& p, std::ostream* os) {
  *os << p.algorithm->name << (p.portable ? " portable" : " SHA-NI");
}

class HashComponent : public ::testing::TestWithParam<Param> {
 protected:
  // The choice is made before a test creates a hash. GoogleTest calls TearDown even when SetUp
  // skips, so the setting is put back in each case.
  void SetUp() override {
    platform::ForcePortable(GetParam().portable);
    if (!GetParam().portable && !platform::DetectedFeatures().shani) {
      GTEST_SKIP() << "this CPU has no SHA extensions; the SHA-NI path is not tested";
    }
  }
  void TearDown() override { platform::ForcePortable(false); }

  const Algorithm& Algo() const { return *GetParam().algorithm; }

  // Adds the pieces in order and then whatever is left, which may be 0 bytes. The pieces must not
  // add up to more than the message, or the subtraction for the rest would wrap around.
  Bytes Digest(const Bytes& message, const std::vector<std::size_t>& pieces = {}) const {
    auto hash = Algo().create();
    hash->StartHash();
    // Without this check, falling back to the other implementation would go unnoticed, because
    // both give the same digests.
    EXPECT_STREQ(GetParam().portable ? "portable" : "sha-ni", hash->ImplementationName());
    std::size_t offset = 0;
    for (std::size_t piece : pieces) {
      hash->AddBuffer(message.data() + offset, static_cast<std::uint32_t>(piece));
      offset += piece;
    }
    hash->AddBuffer(message.data() + offset, static_cast<std::uint32_t>(message.size() - offset));
    // Eight guard bytes behind the digest show whether FinishHash writes more than digestBytes,
    // for instance 32 bytes where SHA-1 has 20.
    Bytes digest(Algo().digestBytes + 8, 0xA5);
    hash->FinishHash(digest.data());
    EXPECT_EQ(Bytes(8, 0xA5), Bytes(digest.end() - 8, digest.end())) << "wrote past the digest";
    digest.resize(Algo().digestBytes);
    return digest;
  }
};

INSTANTIATE_TEST_SUITE_P(Implementations, HashComponent,
                         ::testing::Values(Param{&kSha1, true}, Param{&kSha1, false},
                                           Param{&kSha256, true}, Param{&kSha256, false}),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, hence "ShaNi" here and "SHA-NI" in PrintTo.
                           return std::string(info.param.algorithm->name) +
                                  (info.param.portable ? "Portable" : "ShaNi");
                         });

// FIPS 180-4 examples (the "abc", 448-bit and one-million-"a" messages) and
// the empty message.
TEST_P(HashComponent, FipsExamples) {
  EXPECT_EQ(FromHex(Algo().abc), Digest(FromText("abc")));
  // This message is 56 bytes long, so its padding no longer fits the first block and a second one
  // is needed.
  EXPECT_EQ(FromHex(Algo().message448),
            Digest(FromText("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")));
  EXPECT_EQ(FromHex(Algo().millionA), Digest(Bytes(1000000, 'a')));
  EXPECT_EQ(FromHex(Algo().empty), Digest({}));

  // Digest feeds bytes through AddBuffer only, so AddText is driven by hand here and must give the
  // same result.
  auto hash = Algo().create();
  hash->StartHash();
  hash->AddText("abc");
  Bytes digest(Algo().digestBytes);
  hash->FinishHash(digest.data());
  EXPECT_EQ(FromHex(Algo().abc), digest);
}

// Lengths around the padding boundary (56 to 63 bytes need an extra block),
// and every split of a message into two calls, byte by byte, and pieces of
// 63, 64 and 65 bytes.
TEST_P(HashComponent, LengthsAndSplitsMatchOpenSsl) {
  std::mt19937 rng(21);
  // Padding takes at least 9 bytes, one marker and an 8-byte length. So 55 bytes just fill one
  // 64-byte block and 56 need two; likewise 119 fill two blocks and 120 need three.
  for (std::size_t length : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
    const Bytes message = RandomBytes(rng, length);
    EXPECT_EQ(OpenSslDigest(Algo().reference(), message), Digest(message)) << length;
  }
  const Bytes message = RandomBytes(rng, 200);
  const Bytes expected = OpenSslDigest(Algo().reference(), message);
  // The splits at 0 and at 200 make one of the two calls empty, which must not change the digest.
  for (std::size_t split = 0; split <= message.size(); ++split) {
    ASSERT_EQ(expected, Digest(message, {split})) << split;
  }
  // Digest adds the 200th byte itself as the rest. In the line after, the pieces make 192 and the
  // rest is 8.
  EXPECT_EQ(expected, Digest(message, std::vector<std::size_t>(199, 1)));
  EXPECT_EQ(expected, Digest(message, {63, 64, 65}));
}

TEST_P(HashComponent, RandomPiecesMatchOpenSsl) {
  std::mt19937 rng(22);
  for (int round = 0; round < 40; ++round) {
    const Bytes message = RandomBytes(rng, RandomSize(rng, 0, 5000));
    std::vector<std::size_t> pieces;
    for (std::size_t left = message.size(); left > 0;) {
      // Pieces may be empty, and those of up to 300 bytes can span several blocks in one call. The
      // upper bound never exceeds what is left, so `left` cannot wrap below zero.
      pieces.push_back(RandomSize(rng, 0, std::min<std::size_t>(left, 300)));
      left -= pieces.back();
    }
    ASSERT_EQ(OpenSslDigest(Algo().reference(), message), Digest(message, pieces)) << round;
  }
}

// Nothing of the message stays in the object once it is finished, wiped or
// restarted, although 36 bytes of it waited in the block buffer.
TEST_P(HashComponent, NoMessageBytesStayBehind) {
  const std::pair<const char*, std::function<void(TMdHashComponent&)>> ends[] = {
      {"FinishHash",
       [](TMdHashComponent& h) {
         // 32 bytes hold the larger of the two digests, so one buffer serves both algorithms.
         std::uint8_t d[32];
         h.FinishHash(d);
       }},
      {"WipeState", [](TMdHashComponent& h) { h.WipeState(); }},
      {"StartHash", [](TMdHashComponent& h) { h.StartHash(); }},
  };
  const Bytes message(100, 0x5C);
  // Eight equal bytes in a row are enough to recognise the message, and a chance match in the hash
  // state is very unlikely.
  const Bytes run(8, 0x5C);
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    auto hash = Algo().create();
    hash->StartHash();
    hash->AddBuffer(message.data(), 100);
    end(*hash);
    // The raw bytes are searched while the object is still alive. The search covers the
    // TMdHashComponent part only, so a message buffer moved to a derived class or to the heap
    // would need a search of its own.
    const auto* object = reinterpret_cast<const std::uint8_t*>(hash.get());
    EXPECT_EQ(nullptr, memmem(object, sizeof(TMdHashComponent), run.data(), run.size()));
  }
}

TEST_P(HashComponent, NotStartedMisuse) {
  // The calls with no data are here because an early return for empty input must not come before
  // the check that the hash was started.
  const std::pair<const char*, std::function<void(TMdHashComponent&)>> ops[] = {
      {"AddBuffer", [](TMdHashComponent& h) { h.AddBuffer("x", 1); }},
      {"AddBuffer of 0 bytes", [](TMdHashComponent& h) { h.AddBuffer("", 0); }},
      {"AddText", [](TMdHashComponent& h) { h.AddText(""); }},
      {"FinishHash", [](TMdHashComponent& h) {
         std::uint8_t d[32];
         h.FinishHash(d);
       }}};
  // FinishHash must leave the object as unusable as a new one until the next StartHash, so both
  // states get the same calls.
  for (bool finished : {false, true}) {
    for (const auto& [name, op] : ops) {
      SCOPED_TRACE(std::string(name) + (finished ? " after FinishHash" : " on a new instance"));
      auto hash = Algo().create();
      if (finished) {
        std::uint8_t d[32];
        hash->StartHash();
        hash->FinishHash(d);
      }
      EXPECT_FALSE(hash->Initialized());
      try {
        op(*hash);
        // Reached only when the call did not throw; without it, a missing error would pass
        // silently. An exception of another type is not caught here and fails the test as well.
        ADD_FAILURE() << "no error";
      } catch (const EHashComponent& e) {
        EXPECT_STREQ(kHashNotInitialized, e.what());
      }
    }
  }
}

TEST(HashComponentClass, ValuesAndKnownAnswerTests) {
  // The unique_ptr makes a Case impossible to copy, so the array is filled in place and the loop
  // goes over references.
  struct Case {
    std::int32_t id;
    const char* algorithm;
    std::int32_t bits;
    std::unique_ptr<THashComponent> instance;
    const THashClass& descriptor;
    bool (*knownAnswerTest)();
  };
  Case cases[] = {
      {2, "SHA1", 160, std::make_unique<TSha1Component>(), TSha1Component::Class(),
       TSha1Component::KnownAnswerTest},
      {28, "SHA256", 256, std::make_unique<TSha256Component>(), TSha256Component::Class(),
       TSha256Component::KnownAnswerTest},
      {-1, "", -1, std::make_unique<THashComponent>(), THashComponent::Class(),
       THashComponent::KnownAnswerTest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.id, c.instance->GetId());
    EXPECT_EQ(c.algorithm, c.instance->GetAlgorithm());
    EXPECT_EQ(c.bits, c.instance->GetHashSize());
    EXPECT_EQ(c.bits, c.descriptor.HashSize());
    // The descriptor must create an object of its own class, which shows in the size: 160 for
    // SHA-1, 256 for SHA-256 and -1 for the base class.
    EXPECT_EQ(c.bits, c.descriptor.Create()->GetHashSize());
    // The base class has a size of -1 and its known-answer test must return false, while the two
    // real hashes must pass theirs.
    EXPECT_EQ(c.bits > 0, c.knownAnswerTest());
  }
  // The loop ran with the implementation chosen by default, so the portable code is now checked by
  // itself. This test has no fixture to undo the setting, and leaving it on would keep later tests
  // in the program on the portable code.
  platform::ForcePortable(true);
  EXPECT_TRUE(TSha1Component::KnownAnswerTest());
  EXPECT_TRUE(TSha256Component::KnownAnswerTest());
  platform::ForcePortable(false);
}

}  // namespace
}  // namespace quillbox::cipher::testing
