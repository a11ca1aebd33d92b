// What the window remembers of passwords without keeping them: the verifier a
// lock checks against, and the passwords already confirmed in this run.
#include <gtest/gtest.h>

#include "containers/passwords/confirmed_passwords.h"
#include "containers/passwords/password_verifier.h"

namespace qc = quillbox::containers;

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
