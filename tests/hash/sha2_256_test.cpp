/*
 * Checks SHA-256 digests against published values and against OpenSSL as an independent reference.
 * Each TEST_P body runs once per compression implementation: the fixture's SetUp picks it, then
 * the body creates its own hash, so no hash object is shared between tests. Input goes in whole
 * through DigestBytes or DigestText, or in pieces through Initialize, updates and Final. The plain
 * TEST cases at the end cover properties and errors and force no implementation.
 */
#include "hash/sha2_256.h"

#include <gtest/gtest.h>

#include "hash/hash_exceptions.h"
#include "test_support.h"

namespace quillbox::hash {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::FromText;
using testing::Implementation;
using testing::OpenSslSha256;

class SHA2_256 : public testing::ImplementationTest {};
QUILLBOX_INSTANTIATE_IMPLEMENTATIONS(SHA2_256);

const char* const kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// FIPS 180-2, appendix B (the SHA-256 examples carried over to FIPS 180-4's
// example pages); the empty message from NIST CAVP SHA256ShortMsg, Len = 0.
TEST_P(SHA2_256, PublishedExamples) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", kEmptyDigest},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  const auto sha = NewSHA2_256();
  for (const auto& c : cases) {
    EXPECT_EQ(sha->DigestBytes(FromText(c.message))->Bytes(), FromHex(c.digest))
        << c.message.size() << " bytes";
  }
}

// The lengths around the padding boundary: 55 bytes leave room for the length
// field in the same block, 56 to 63 do not, 64 starts a fresh padding block.
TEST_P(SHA2_256, PaddingBoundaries) {
  const auto sha = NewSHA2_256();
  // Padding adds one 0x80 byte and an 8-byte length, so 55 + 1 + 8 = 64 just fits and 56 spills
  // over. 119 = 64 + 55 and 120 = 64 + 56 repeat that edge in the second block; 127 to 129
  // surround two full blocks.
  for (const std::size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129}) {
    const Bytes message(size, 0x61);
    EXPECT_EQ(sha->DigestBytes(message)->Bytes(), OpenSslSha256(message)) << size << " bytes";
  }
}

// Any split of the input gives the digest of the whole: pieces of 1, 63 and 64
// bytes in several mixes, and every two-piece split of a 200-byte message.
TEST_P(SHA2_256, PiecewiseEqualsOneCall) {
  std::mt19937 rng(7);
  const Bytes message = testing::RandomBytes(rng, 200);
  const Bytes whole = OpenSslSha256(message);
  const auto sha = NewSHA2_256();

  const std::vector<std::vector<int>> patterns = {
      {1}, {63}, {64}, {1, 63, 64}, {64, 1, 63}, {63, 63, 1}, {64, 64, 1, 1}};
  for (const auto& pattern : patterns) {
    sha->Initialize();
    std::int32_t index = 0;
    for (std::size_t p = 0; index < static_cast<std::int32_t>(message.size()); ++p) {
      // The pattern repeats until the message is used up, and the minimum trims the last piece:
      // {63} gives 63, 63, 63 and then 200 - 189 = 11.
      const std::int32_t piece = std::min<std::int32_t>(pattern[p % pattern.size()], 200 - index);
      sha->UpdateBytes(message, index, piece);
      index += piece;
    }
    EXPECT_EQ(sha->Final()->Bytes(), whole) << "pattern starting " << pattern[0];
  }
  for (std::int32_t split = 0; split <= 200; ++split) {
    sha->Initialize();
    sha->UpdateBytes(message, 0, split);
    // Without a length the update runs to the end of the array. Split 0 makes the first update
    // empty, split 200 this one.
    sha->UpdateBytes(message, split);
    ASSERT_EQ(sha->Final()->Bytes(), whole) << "split at " << split;
  }
}

TEST_P(SHA2_256, RandomMessagesInRandomPiecesMatchOpenSsl) {
  std::mt19937 rng(2024);
  const auto sha = NewSHA2_256();
  for (int round = 0; round < 200; ++round) {
    const Bytes message = testing::RandomBytes(rng, testing::RandomSize(rng, 0, 3000));
    sha->Initialize();
    std::size_t index = 0;
    while (index < message.size()) {
      // The lower bound of 0 lets empty updates fall between real ones, and the upper bound keeps
      // the piece inside the message. An empty message skips the loop, so Final directly follows
      // Initialize.
      const std::size_t piece =
          testing::RandomSize(rng, 0, std::min<std::size_t>(message.size() - index, 300));
      sha->UpdateBytes(message, static_cast<std::int32_t>(index), static_cast<std::int32_t>(piece));
      index += piece;
    }
    ASSERT_EQ(sha->Final()->Bytes(), OpenSslSha256(message)) << "round " << round;
  }
}

TEST_P(SHA2_256, FinalReinitializes) {
  const auto sha = NewSHA2_256();
  sha->Initialize();
  sha->UpdateBytes(FromText("abc"));
  EXPECT_EQ(sha->Final()->ToHexText(false),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // No Initialize comes between these calls: the first Final must have reset the state, and
  // finishing an empty message must leave it just as fresh.
  EXPECT_EQ(sha->Final()->Bytes(), FromHex(kEmptyDigest));
  EXPECT_EQ(sha->Final()->Bytes(), FromHex(kEmptyDigest));
}

TEST_P(SHA2_256, DigestBytesDiscardsUnfinishedInput) {
  const auto sha = NewSHA2_256();
  sha->Initialize();
  // 100 bytes are one full block and 36 bytes over, so DigestBytes has to drop both the chaining
  // state and the pending partial block.
  sha->UpdateBytes(Bytes(100, 0x55));
  EXPECT_EQ(sha->DigestBytes(FromText("abc"))->Bytes(), OpenSslSha256(FromText("abc")));
}

TEST_P(SHA2_256, CloneIsIndependent) {
  std::mt19937 rng(11);
  const Bytes head = testing::RandomBytes(rng, 100);  // a block and a half
  const Bytes tail = testing::RandomBytes(rng, 50);
  Bytes full = head;
  full.insert(full.end(), tail.begin(), tail.end());

  const auto sha = NewSHA2_256();
  // A size other than the default 65536, so that the clone's value below can only match if the
  // setting was copied.
  sha->SetBufferSize(4096);
  sha->Initialize();
  sha->UpdateBytes(head);
  const auto clone = sha->Clone();
  EXPECT_EQ(clone->BufferSize(), 4096);

  // The clone is fed first and gets more input than the original. If the two shared a buffer or
  // state, these bytes would show up in the original's digest.
  clone->UpdateBytes(tail);
  clone->UpdateBytes(Bytes(70, 0xEE));  // extra input for the clone only
  sha->UpdateBytes(tail);
  EXPECT_EQ(sha->Final()->Bytes(), OpenSslSha256(full));

  Bytes cloneFull = full;
  cloneFull.insert(cloneFull.end(), 70, 0xEE);
  EXPECT_EQ(clone->Final()->Bytes(), OpenSslSha256(cloneFull));
}

TEST_P(SHA2_256, TextInput) {
  const auto sha = NewSHA2_256();
  // The literal is split because a hex escape takes every hex digit that follows: "\x9Fe" would be
  // read as one escape, not as the byte 9F and the letter e.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e";
  EXPECT_EQ(sha->DigestText(text, TEncoding::UTF8())->Bytes(), OpenSslSha256(FromText(text)));
  sha->Initialize();
  sha->UpdateText("ab", TEncoding::UTF8());
  sha->UpdateText("c", TEncoding::UTF8());
  EXPECT_EQ(sha->Final()->Bytes(), OpenSslSha256(FromText("abc")));
  EXPECT_THROW(sha->DigestText("abc", nullptr), EArgumentNilHashException);
}

// Empty and zero-length updates change nothing; a range outside the array
// fails before anything is fed.
TEST_P(SHA2_256, UpdateRanges) {
  const auto sha = NewSHA2_256();
  const Bytes data = FromText("xabcx");
  sha->Initialize();
  sha->UpdateBytes(Bytes{});
  sha->UpdateBytes(data, 1, 0);
  // Start 5 equals the array's size, which is a valid empty range; start 6 below is past the end
  // and throws.
  sha->UpdateBytes(data, 5);
  sha->UpdateBytes(data, 1, 3);
  EXPECT_THROW(sha->UpdateBytes(data, 3, 3), EIndexOutOfRangeHashException);
  EXPECT_THROW(sha->UpdateBytes(data, -1, 2), EIndexOutOfRangeHashException);
  EXPECT_THROW(sha->UpdateBytes(data, 1, -1), EIndexOutOfRangeHashException);
  EXPECT_THROW(sha->UpdateBytes(data, 6), EIndexOutOfRangeHashException);
  // Only the update with start 1 and length 3 supplied input, so the digest of "abc" also shows
  // that the rejected calls added nothing.
  EXPECT_EQ(sha->Final()->Bytes(), OpenSslSha256(FromText("abc")));
}

TEST(SHA2_256Object, Properties) {
  const auto sha = NewSHA2_256();
  EXPECT_EQ(sha->Name(), "TSHA2_256");
  EXPECT_EQ(sha->BlockLength(), 64);
  EXPECT_EQ(sha->DigestLength(), 32);
  EXPECT_EQ(sha->BufferSize(), 65536);
  EXPECT_NE(std::dynamic_pointer_cast<IBlockHash>(sha), nullptr);
}

TEST(SHA2_256Object, BufferSizeMustBePositive) {
  const auto sha = NewSHA2_256();
  for (const std::int32_t bad : {0, -1}) {
    try {
      sha->SetBufferSize(bad);
      FAIL() << "no exception for " << bad;
    } catch (const EArgumentHashException& e) {
      EXPECT_STREQ(e.what(), "\"BufferSize\" Must Be Greater Than Zero");
    }
    EXPECT_EQ(sha->BufferSize(), 65536);
  }
  sha->SetBufferSize(1);
  EXPECT_EQ(sha->BufferSize(), 1);
}

TEST(SHA2_256Object, CloneNotProvided) {
  // ForwardingHash overrides neither Name nor Clone, so this reaches the behaviour inherited
  // through THash, whose message carries the class name.
  const testing::ForwardingHash hash;
  EXPECT_EQ(hash.Name(), "ForwardingHash");
  try {
    hash.Clone();
    FAIL() << "no exception";
  } catch (const ENotImplementedHashException& e) {
    EXPECT_STREQ(e.what(), "Clone Not Yet Implemented For \"ForwardingHash\"");
  }
}

TEST(SHA2_256Object, AsUInt32OfDigestFails) {
  const auto digest = NewSHA2_256()->DigestBytes(FromText("abc"));
  // A 32-byte digest cannot fit in one 32-bit integer, so the conversion must throw instead of
  // cutting it short.
  EXPECT_THROW(digest->AsUInt32(), EInvalidOperationHashException);
}

}  // namespace
}  // namespace quillbox::hash
