// What the window remembers of passwords without keeping them: the verifier a
// lock checks against (and the key only its password reaches), and the
// passwords already confirmed in this run.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "containers/passwords/confirmed_passwords.h"
#include "containers/passwords/password_verifier.h"

namespace qc = quillbox::containers;
using Bytes = std::vector<std::uint8_t>;

TEST(PasswordVerifier, MatchesOnlyThePasswordItWasSetWith) {
  qc::PasswordVerifier verifier;
  EXPECT_FALSE(verifier.Matches(""));  // nothing set: nothing matches, not even nothing
  verifier.Set("correct horse");
  EXPECT_TRUE(verifier.Matches("correct horse"));
  for (const char* other : {"", "correct horse ", "Correct horse", "correct hors"}) {
    EXPECT_FALSE(verifier.Matches(other)) << other;
  }
  verifier.Set("");
  EXPECT_TRUE(verifier.Matches(""));
  EXPECT_FALSE(verifier.Matches("correct horse"));
  verifier.Clear();
  EXPECT_FALSE(verifier.Matches(""));
}

// The check and the key are the first and second 32 bytes of one
// PBKDF2-HMAC-SHA-256 of the password, as OpenSSL computes it: guessing the
// password from the key costs what guessing it from the check costs.
TEST(PasswordVerifier, CheckAndKeyAreOnePbkdf2OfThePassword) {
  const std::string password = "correct horse";
  qc::PasswordVerifier verifier;
  verifier.Set(password);
  ASSERT_EQ(verifier.Salt().size(), qc::PasswordVerifier::kSaltSize);
  Bytes expected(64);
  ASSERT_EQ(
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), verifier.Salt().data(),
                        static_cast<int>(verifier.Salt().size()), qc::PasswordVerifier::kIterations,
                        EVP_sha256(), static_cast<int>(expected.size()), expected.data()),
      1);
  EXPECT_EQ(verifier.Check(), Bytes(expected.begin(), expected.begin() + 32));
  EXPECT_EQ(verifier.Key(), Bytes(expected.begin() + 32, expected.end()));

  Bytes key;
  EXPECT_TRUE(
      qc::PasswordVerifier::DeriveKeyIfMatches(password, verifier.Salt(), verifier.Check(), key));
  EXPECT_EQ(key, verifier.Key());
  Bytes none;
  EXPECT_FALSE(qc::PasswordVerifier::DeriveKeyIfMatches("correct horse ", verifier.Salt(),
                                                        verifier.Check(), none));
  EXPECT_TRUE(none.empty());
}

// The key leaves the verifier (which still checks) and comes back only to the
// verifier it was taken from, as it is: not after a new Set.
TEST(PasswordVerifier, TheKeyComesBackOnlyToTheVerifierItLeft) {
  qc::PasswordVerifier verifier;
  verifier.Set("pw");
  const Bytes key = verifier.Key(), salt = verifier.Salt();
  verifier.DropKey();
  EXPECT_FALSE(verifier.HoldsKey());
  EXPECT_TRUE(verifier.Matches("pw"));
  Bytes back = key;
  verifier.TakeBackKey(back, salt);
  EXPECT_EQ(verifier.Key(), key);
  EXPECT_TRUE(back.empty());

  verifier.DropKey();
  verifier.Set("pw");
  const Bytes fresh = verifier.Key();
  Bytes stale = key;
  verifier.TakeBackKey(stale, salt);
  EXPECT_EQ(verifier.Key(), fresh);
  EXPECT_TRUE(stale.empty());
}

TEST(ConfirmedPasswords, RememberEachPasswordExactly) {
  qc::ConfirmedPasswords confirmed;
  EXPECT_FALSE(confirmed.Contains("pw"));
  confirmed.Add("pw");
  confirmed.Add(" pw ");
  EXPECT_TRUE(confirmed.Contains("pw"));
  EXPECT_TRUE(confirmed.Contains(" pw "));
  EXPECT_FALSE(confirmed.Contains("pw "));
  EXPECT_FALSE(confirmed.Contains("PW"));
  // Another run's memory knows nothing of this one's.
  qc::ConfirmedPasswords other;
  EXPECT_FALSE(other.Contains("pw"));
}
