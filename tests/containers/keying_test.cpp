// Keying and the in-memory container: ours against an independent OpenSSL
// path in both directions.
#include <openssl/evp.h>

#include <cstring>

#include <gtest/gtest.h>

#include "cipher/rijndael.h"
#include "containers/format/keying.h"
#include "containers/format/sealing.h"
#include "hash/converters.h"
#include "platform/memory_stream.h"
#include "test_support.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
using quillbox::containers::testing::Bytes;
using quillbox::containers::testing::RandomBytes;
using quillbox::containers::testing::ToBytes;
using quillbox::platform::MemoryStream;

namespace {

// Between them the passwords hold UTF-8 sequences of two, three and four bytes.
const char* const kPasswords[] = {
    "correct horse",
    " p\xC3\xA4ssw\xC3\xB6rd ",  // blanks at both ends and non-ASCII letters
    "\xC3\x84\xC3\x96\xC3\x9C \xE2\x82\xAC \xF0\x9F\x94\x91",
};
// Empty, tail only, one block plus tail, a chunk boundary and several chunks.
const std::size_t kSizes[] = {0, 1, 15, 16, 17, 8191, 8192, 8193, 3 * 8192 + 5};

// Besides sealing, checks what SealToBuffer leaves behind: a buffer rewound to its start, ready to
// be read, and a cipher that no longer holds a key.
Bytes Seal(const std::string& password, const Bytes& plain) {
  quillbox::cipher::TRijndael cipher;
  MemoryStream buffer, source(plain);
  EXPECT_TRUE(qc::SealToBuffer(cipher, buffer, password, source));
  EXPECT_EQ(buffer.Position(), 0u);
  EXPECT_FALSE(cipher.Initialized());
  return buffer.Bytes();
}

// A successful opening uses the container up and leaves the buffer empty, unlike the failed one
// tested at the end.
Bytes Open(const std::string& password, const Bytes& container) {
  quillbox::cipher::TRijndael cipher;
  MemoryStream buffer(container), target;
  EXPECT_TRUE(qc::OpenFromBuffer(cipher, buffer, password, target));
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_FALSE(cipher.Initialized());
  return target.Bytes();
}

}  // namespace

// 255 must not occur at all, and the other 255 values must be equally frequent.
TEST(MakeSalt, BytesAreUniformOverZeroTo254) {
  std::vector<int> counts(256);
  const int draws = 2000;
  for (int i = 0; i < draws; ++i) {
    const Bytes salt = qc::MakeSalt(128);
    ASSERT_EQ(salt.size(), 128u);
    for (auto b : salt) ++counts[b];
  }
  EXPECT_EQ(counts[255], 0);
  // 255 cells of 1004 expected each; chi-square with 254 degrees of freedom.
  const double expected = draws * 128 / 255.0;
  double chi = 0;
  for (int v = 0; v < 255; ++v) chi += (counts[v] - expected) * (counts[v] - expected) / expected;
  // Chi-square with 254 degrees of freedom has mean 254 and standard deviation sqrt(508), about
  // 22.5. Six deviations put the limit at 389, which an even source practically never reaches.
  EXPECT_LT(chi, 254 + 6 * 22.5);
  EXPECT_NE(qc::MakeSalt(12), qc::MakeSalt(12));
}

// The salt enters PBKDF2 as its 256 hex digits, not as its 128 raw bytes; passing the raw bytes
// would give other keys.
TEST(DeriveKey, MatchesOpenSslPbkdf2) {
  const Bytes salt = qc::MakeSalt(128);
  const std::string saltText = quillbox::hash::BytesToHexText(salt, false);
  ASSERT_EQ(saltText.size(), 256u);
  for (const char* password : kPasswords) {
    Bytes expected(32);
    PKCS5_PBKDF2_HMAC(password, static_cast<int>(strlen(password)),
                      reinterpret_cast<const unsigned char*>(saltText.data()), 256, 1000,
                      EVP_sha256(), 32, expected.data());
    EXPECT_EQ(qc::DeriveKey(password, saltText, 1000), expected);
  }
  // Zero bytes in a key must survive the conversion to a string, so the expected text is built
  // with its length.
  EXPECT_EQ(qc::KeyString(Bytes{0, 'a', 0}), std::string("\0a\0", 3));
}

TEST(Container, OursOpensThroughTheIndependentPathAndBack) {
  unsigned seed = 1;
  for (const char* password : kPasswords) {
    for (std::size_t size : kSizes) {
      SCOPED_TRACE(std::string(password) + " / " + std::to_string(size));
      const Bytes plain = RandomBytes(size, seed++);
      const Bytes sealed = Seal(password, plain);
      // Nothing is padded: an empty file gives 128 bytes of salt alone, and 8193 bytes give 8321.
      // The salt comes last, so the loop starts at `size`.
      ASSERT_EQ(sealed.size(), size + 128);
      for (std::size_t i = size; i < sealed.size(); ++i) ASSERT_NE(sealed[i], 0xFF);
      EXPECT_EQ(ref::Open(password, sealed), plain);

      const Bytes theirs = ref::Seal(password, plain, RandomBytes(128, seed++));
      EXPECT_EQ(Open(password, theirs), plain);
    }
  }
}

// The format has no check value. A wrong password still counts as success and yields the right
// number of wrong bytes, so callers cannot rely on an error here.
TEST(Container, FreshSaltEverySealAndWrongPasswordsGoUnnoticed) {
  const Bytes plain = ToBytes("the same text, sealed twice");
  const Bytes a = Seal("pw", plain), b = Seal("pw", plain);
  EXPECT_NE(a, b);
  const Bytes wrong = Open("pw ", a);  // the blank is part of the password
  EXPECT_EQ(wrong.size(), plain.size());
  EXPECT_NE(wrong, plain);
  EXPECT_EQ(Open("pw", b), plain);
}

// Both sizes are below the 128 bytes of a salt, 127 by just one. The buffer must not be emptied
// before the salt is known to be complete.
TEST(Container, ShortBufferRaisesStreamReadErrorAndKeepsItsBytes) {
  for (std::size_t size : {1u, 127u}) {
    quillbox::cipher::TRijndael cipher;
    MemoryStream buffer(Bytes(size, 7)), target;
    try {
      qc::OpenFromBuffer(cipher, buffer, "pw", target);
      ADD_FAILURE() << "no error for " << size;
    } catch (const quillbox::platform::EStreamError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_EQ(buffer.Size(), size);
  }
}
