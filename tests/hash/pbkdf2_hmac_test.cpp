#include "hash/pbkdf2_hmac.h"

#include <functional>

#include <gtest/gtest.h>

#include "hash/hash_exceptions.h"
#include "test_support.h"

namespace quillbox::hash {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::FromText;
using testing::kHashKinds;
using testing::OpenSslPbkdf2Sha256;

Bytes Concatenated(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class PBKDF2 : public testing::ImplementationTest {};
QUILLBOX_INSTANTIATE_IMPLEMENTATIONS(PBKDF2);

// RFC 7914, section 11.
TEST_P(PBKDF2, Rfc7914) {
  const Bytes oneIteration = FromHex(
      "55 ac 04 6e 56 e3 08 9f ec 16 91 c2 25 44 b6 05 f9 41 85 21 6d de 04 65 e6 8b 9d 57 c2 0d "
      "ac bc 49 ca 9c cc f1 79 b6 45 99 16 64 b3 9d 77 ef 31 7c 71 b8 45 b1 e3 0b d5 09 11 20 41 "
      "d3 a1 97 83");
  const Bytes manyIterations = FromHex(
      "4d dc d8 f6 0b 98 be 21 83 0c ee 5e f2 27 01 f9 64 1a 44 18 d0 4c 04 14 ae ff 08 87 6b 34 "
      "ab 56 a1 d4 25 a1 22 58 33 54 9a db 84 1b 51 c9 b3 17 6a 27 2b de bb a1 d0 78 47 8f 62 b3 "
      "97 f3 3c 8d");
  for (const auto& kind : kHashKinds) {
    EXPECT_EQ(NewPBKDF2_HMAC(kind.make(), FromText("passwd"), FromText("salt"), 1)->DeriveBytes(64),
              oneIteration)
        << kind.label;
  }
  // 80000 iterations through the general path take long under sanitizers;
  // the random comparison below covers that path with many iterations.
  EXPECT_EQ(
      NewPBKDF2_HMAC(NewSHA2_256(), FromText("Password"), FromText("NaCl"), 80000)->DeriveBytes(64),
      manyIterations);
}

TEST_P(PBKDF2, RandomInputsMatchOpenSsl) {
  std::mt19937 rng(8018);
  for (const auto& kind : kHashKinds) {
    const int rounds = kind.label == std::string("TSHA2_256") ? 40 : 8;
    for (int round = 0; round < rounds; ++round) {
      const Bytes password = testing::RandomBytes(rng, testing::RandomSize(rng, 0, 100));
      const Bytes salt = testing::RandomBytes(rng, testing::RandomSize(rng, 0, 300));
      const auto iterations = static_cast<std::uint32_t>(testing::RandomSize(rng, 1, 3000));
      const auto length = static_cast<std::int32_t>(testing::RandomSize(rng, 1, 100));
      const auto kdf = NewPBKDF2_HMAC(kind.make(), password, salt, iterations);
      ASSERT_EQ(kdf->DeriveBytes(length),
                OpenSslPbkdf2Sha256(password, salt, static_cast<int>(iterations), length))
          << kind.label << ": password " << password.size() << ", salt " << salt.size() << ", "
          << iterations << " iterations, " << length << " bytes";
    }
  }
}

// The container keying: a UTF-8 password, the hex text of 128 salt bytes,
// 1000 iterations, 32 bytes.
TEST_P(PBKDF2, ContainerKeying) {
  std::mt19937 rng(1000);
  const Bytes password = TextToBytes("p\xC3\xA4sswort \xE2\x82\xAC", TEncoding::UTF8());
  const Bytes salt =
      TextToBytes(BytesToHexText(testing::RandomBytes(rng, 128), false), TEncoding::UTF8());
  ASSERT_EQ(salt.size(), 256u);
  EXPECT_EQ(NewPBKDF2_HMAC(NewSHA2_256(), password, salt, 1000)->DeriveBytes(32),
            OpenSslPbkdf2Sha256(password, salt, 1000, 32));
}

// Successive calls hand out one continuous stream, whatever the split.
TEST_P(PBKDF2, SplitCallsContinueTheStream) {
  const Bytes password = FromText("password");
  const Bytes salt = FromText("salt");
  const std::vector<std::vector<std::int32_t>> splits = {{16, 16},       {20, 20, 10, 20}, {32, 32},
                                                         {31, 2, 31, 1}, {1, 1, 30, 33},   {100}};
  for (const auto& kind : kHashKinds) {
    for (const auto& split : splits) {
      const auto kdf = NewPBKDF2_HMAC(kind.make(), password, salt, 50);
      std::vector<Bytes> parts;
      std::int32_t total = 0;
      for (const std::int32_t count : split) {
        parts.push_back(kdf->DeriveBytes(count));
        ASSERT_EQ(parts.back().size(), static_cast<std::size_t>(count));
        total += count;
      }
      EXPECT_EQ(Concatenated(parts), OpenSslPbkdf2Sha256(password, salt, 50, total))
          << kind.label << ", first part " << split[0];
    }
  }
}

// Passwords up to one block are the HMAC key itself; longer ones are replaced
// by their SHA-256 digest (RFC 2104), so a 65-byte password and its digest
// derive the same key while a 64-byte password and its digest do not.
TEST_P(PBKDF2, BlockSizedAndLongerPasswords) {
  const Bytes salt = FromText("NaCl");
  for (const std::size_t size : {64u, 65u}) {
    const Bytes password(size, 0x70);
    const Bytes digest = NewSHA2_256()->DigestBytes(password)->Bytes();
    const Bytes derived = NewPBKDF2_HMAC(NewSHA2_256(), password, salt, 7)->DeriveBytes(40);
    EXPECT_EQ(derived, OpenSslPbkdf2Sha256(password, salt, 7, 40)) << size;
    const Bytes fromDigest = NewPBKDF2_HMAC(NewSHA2_256(), digest, salt, 7)->DeriveBytes(40);
    EXPECT_EQ(derived == fromDigest, size == 65u) << size;
  }
}

TEST_P(PBKDF2, EmptyPasswordAndSalt) {
  EXPECT_EQ(NewPBKDF2_HMAC(NewSHA2_256(), {}, {}, 3)->DeriveBytes(33),
            OpenSslPbkdf2Sha256({}, {}, 3, 33));
}

// An IHMAC passed as the hash is used as it is: its own key counts, the
// password is ignored.
TEST_P(PBKDF2, GivenHmacKeepsItsKey) {
  const Bytes key = FromText("the hmac's key");
  const auto hmac = NewHMAC(NewSHA2_256(), key);
  const auto kdf = NewPBKDF2_HMAC(hmac, FromText("ignored"), FromText("salt"), 20);
  EXPECT_EQ(kdf->DeriveBytes(48), OpenSslPbkdf2Sha256(key, FromText("salt"), 20, 48));
}

TEST(PBKDF2Object, ConstructionErrors) {
  const auto expectFailure = [](auto&& make, const char* text) {
    try {
      make();
      ADD_FAILURE() << "no exception for: " << text;
    } catch (const EHashException& e) {
      EXPECT_STREQ(e.what(), text);
    }
  };
  expectFailure([] { NewPBKDF2_HMAC(nullptr, {}, {}, 1); }, "\"IHash\" instance is uninitialized");
  expectFailure([] { NewPBKDF2_HMAC(nullptr, {}, {}, 0); }, "\"IHash\" instance is uninitialized");
  expectFailure([] { NewPBKDF2_HMAC(NewSHA2_256(), {}, {}, 0); },
                "Iteration must be greater than zero.");
  EXPECT_THROW(NewPBKDF2_HMAC(nullptr, {}, {}, 1), EArgumentNilHashException);
  EXPECT_THROW(NewPBKDF2_HMAC(NewSHA2_256(), {}, {}, 0), EArgumentHashException);
}

// A refused count changes nothing: the stream goes on where it was.
TEST(PBKDF2Object, NonPositiveCountFailsWithoutMovingTheStream) {
  const Bytes password = FromText("pw");
  const Bytes salt = FromText("salt");
  const Bytes expected = OpenSslPbkdf2Sha256(password, salt, 2, 40);
  const auto kdf = NewPBKDF2_HMAC(NewSHA2_256(), password, salt, 2);
  const Bytes head = kdf->DeriveBytes(10);
  for (const std::int32_t bad : {0, -1}) {
    try {
      kdf->DeriveBytes(bad);
      FAIL() << "no exception for " << bad;
    } catch (const EArgumentHashException& e) {
      EXPECT_STREQ(e.what(), "\"(AByteCount)\" Argument must be a value greater than zero.");
    }
  }
  EXPECT_EQ(Concatenated({head, kdf->DeriveBytes(30)}), expected);
}

// Clear zeroes the salt copy (keeping its length) and drops pending derived
// bytes; the HMAC keeps the password key, so the stream continues with T_2 of
// an all-zero salt.
TEST(PBKDF2Object, ClearWipesSaltAndPendingBytes) {
  const Bytes password = FromText("pw");
  const auto kdf = NewPBKDF2_HMAC(NewSHA2_256(), password, FromText("salt"), 3);
  kdf->DeriveBytes(10);
  kdf->Clear();
  const Bytes zeroSaltStream = OpenSslPbkdf2Sha256(password, Bytes(4, 0), 3, 64);
  EXPECT_EQ(kdf->DeriveBytes(32), Bytes(zeroSaltStream.begin() + 32, zeroSaltStream.end()));
}

}  // namespace
}  // namespace quillbox::hash
