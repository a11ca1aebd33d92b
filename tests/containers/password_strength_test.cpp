// The strength estimate's words for passwords whose strength is known, and
// the generator's passwords: drawn only from what they may be, and strong.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "containers/format/limits.h"
#include "containers/passwords/password_generator.h"
#include "containers/passwords/password_strength.h"
#include "test_support.h"

namespace qc = quillbox::containers;
using quillbox::containers::testing::TempDir;

namespace {

struct KnownPassword {
  const char* password;
  qc::StrengthBand band;
  const char* line;
};

// A dictionary word, a famous "complex" one, a keyboard walk, four common
// words, and 20 random letters and digits.
const KnownPassword kKnown[] = {
    {"password", qc::StrengthBand::Weak, "Weak: could be guessed in less than a second"},
    {"qwerty123", qc::StrengthBand::Weak, "Weak: could be guessed in less than a second"},
    {"Tr0ub4dor&3", qc::StrengthBand::Weak, "Weak: could be guessed in about 1 day"},
    {"correct horse battery staple", qc::StrengthBand::Strong,
     "Strong: could be guessed in about 47,000 years"},
    {"k9Vq2LmX7pRt4WzN8cYb", qc::StrengthBand::Strong,
     "Strong: would take more than a million years to guess"},
    {"", qc::StrengthBand::Weak, "Weak: could be guessed in less than a second"},
};

TEST(PasswordStrength, KnownPasswordsGetKnownWords) {
  for (const KnownPassword& known : kKnown) {
    const qc::PasswordEstimate estimate = qc::EstimatePassword(known.password);
    EXPECT_EQ(estimate.band, known.band) << known.password;
    EXPECT_EQ(qc::StrengthLine(estimate), known.line) << known.password;
  }
}

TEST(PasswordStrength, TimesReadAsAPersonWouldSayThem) {
  constexpr double kHour = 3600, kDay = 86400, kYear = 365.25 * kDay;
  const std::pair<double, const char*> cases[] = {
      {0, "could be guessed in less than a second"},
      {0.999, "could be guessed in less than a second"},
      {1, "could be guessed in about 1 second"},
      {90, "could be guessed in about 2 minutes"},
      {3 * kHour + 600, "could be guessed in about 3 hours"},
      // Rounded up to the next unit, not "60 minutes" or "24 hours".
      {kHour - 10, "could be guessed in about 1 hour"},
      {kDay - 600, "could be guessed in about 1 day"},
      {45 * kDay, "could be guessed in about 1 month"},
      {400 * kDay, "could be guessed in about 1 year"},
      {45123 * kYear, "could be guessed in about 45,000 years"},
      {987654 * kYear, "could be guessed in about 990,000 years"},
      {1e6 * kYear, "would take more than a million years to guess"},
      {INFINITY, "would take more than a million years to guess"},
  };
  for (const auto& [seconds, words] : cases)
    EXPECT_EQ(qc::GuessTimeWords(seconds), words) << seconds;
}

// The bands change where the attacker's year and thousand years end.
TEST(PasswordStrength, BandsFollowTheGuessingTime) {
  const double yearOfGuesses = std::log2(365.25 * 86400 * qc::kGuessesPerSecond);
  const double millenniumOfGuesses = yearOfGuesses + std::log2(1000);
  EXPECT_EQ(qc::EstimateFromBits(yearOfGuesses - 0.01).band, qc::StrengthBand::Weak);
  EXPECT_EQ(qc::EstimateFromBits(yearOfGuesses + 0.01).band, qc::StrengthBand::Fair);
  EXPECT_EQ(qc::EstimateFromBits(millenniumOfGuesses - 0.01).band, qc::StrengthBand::Fair);
  EXPECT_EQ(qc::EstimateFromBits(millenniumOfGuesses + 0.01).band, qc::StrengthBand::Strong);
}

// One guess at a container costs 2007 SHA-256 compressions (PBKDF2's 1000
// iterations over the 256-digit salt text, then the key's hash), one at a
// name block 2 (a SHA-1 of the password, a SHA-256 of the 52-byte key text):
// the names fall about a thousand times sooner, and the words say so.
TEST(PasswordStrength, HiddenNamesAreToldTheirOwnShorterTime) {
  namespace detail = qc::strength_detail;
  static_assert(detail::kSaltBytes == qc::kSaltSize && detail::kIterations == qc::kKeyIterations &&
                detail::kDerivedKeyBytes == qc::kDerivedKeySize &&
                detail::kNonceBytes == qc::kNonceSize);
  EXPECT_DOUBLE_EQ(qc::kNameBlockSpeedup, 2007.0 / 2);
  const std::pair<const char*, const char*> cases[] = {
      {"correct horse battery staple",
       "Hidden file names could be guessed in about 47 years (their block is tested about 1,000 "
       "times faster)"},
      {"Tr0ub4dor&3",
       "Hidden file names could be guessed in about 2 minutes (their block is tested about 1,000 "
       "times faster)"},
      {"k9Vq2LmX7pRt4WzN8cYb",
       "Hidden file names would take more than a million years to guess (their block is tested "
       "about 1,000 times faster)"},
  };
  for (const auto& [password, line] : cases) {
    EXPECT_EQ(qc::HiddenNamesLine(qc::EstimatePassword(password)), line) << password;
  }
}

TEST(PasswordStrength, WarningSaysHowSoonAndWhatIsSafer) {
  EXPECT_EQ(qc::WeakPasswordWarning(qc::EstimatePassword("Tr0ub4dor&3")),
            "This password is weak: it could be guessed in about 1 day by anyone who has one of "
            "its files. Six or more random words are far safer.");
}

TEST(PasswordGenerator, SecureIndexStaysInRangeAndReachesEveryValue) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{62}}) {
    std::set<std::size_t> seen;
    for (int i = 0; i < 4000; ++i) {
      const std::size_t index = qc::SecureIndex(count);
      ASSERT_LT(index, count);
      seen.insert(index);
    }
    // A value missed in 4000 draws would be a fault, not chance (62 * (61/62)^4000 < 1e-27).
    EXPECT_EQ(seen.size(), count);
  }
}

TEST(PasswordGenerator, CharactersAreLettersAndDigitsAndStrong) {
  const std::string alphabet = qc::kPasswordCharacters;
  EXPECT_EQ(alphabet.size(), 62u);
  const std::string first = qc::GenerateCharacters();
  EXPECT_EQ(first.size(), qc::kGeneratedCharacters);
  EXPECT_EQ(first.find_first_not_of(alphabet), std::string::npos) << first;
  EXPECT_EQ(qc::EstimatePassword(first).band, qc::StrengthBand::Strong);
  EXPECT_NE(qc::GenerateCharacters(), first);
  EXPECT_EQ(qc::GenerateCharacters(0), "");
}

TEST(PasswordGenerator, WordListKeepsOnlyPlainShortWordsOnce) {
  TempDir dir;
  std::string text = "Boston\nit's\ncafé\nab\nabcdefghi\nzebra\nzebra\n\n";
  // Enough plain words for the list to be taken: every triple from "aaa" to "zzg".
  std::size_t plain = 0;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      for (char c = 'a'; c <= 'g'; ++c, ++plain) text += std::string{a, b, c} + "\n";
    }
  }
  quillbox::containers::testing::WriteFile(dir / "words", text);
  const std::vector<std::string> words = qc::LoadWordList(dir / "words");
  ASSERT_EQ(words.size(), plain + 1);  // and "zebra", once
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  for (const char* dropped : {"Boston", "it's", "café", "ab", "abcdefghi"}) {
    EXPECT_FALSE(std::binary_search(words.begin(), words.end(), std::string(dropped))) << dropped;
  }

  // Too few words to make six of them strong, and no list at all: no words.
  quillbox::containers::testing::WriteFile(dir / "short", std::string("apple\npear\nplum\n"));
  EXPECT_TRUE(qc::LoadWordList(dir / "short").empty());
  EXPECT_TRUE(qc::LoadWordList(dir / "missing").empty());
}

TEST(PasswordGenerator, WordsComeFromTheListJoinedBySeparators) {
  const std::vector<std::string> list = {"amber", "birch", "cedar"};
  const std::string password = qc::GenerateWords(list, 4);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = password.find(qc::kWordSeparator, start)) != std::string::npos;
       start = end + 1) {
    parts.push_back(password.substr(start, end - start));
  }
  parts.push_back(password.substr(start));
  ASSERT_EQ(parts.size(), 4u) << password;
  for (const std::string& part : parts) {
    EXPECT_NE(std::find(list.begin(), list.end(), part), list.end()) << password;
  }
  EXPECT_EQ(qc::GenerateWords({}, 4), "");
}

TEST(PasswordGenerator, SixWordsFromTheSystemListAreStrong) {
  const std::vector<std::string> list = qc::LoadWordList();
  if (list.empty()) GTEST_SKIP() << "no word list at " << qc::kSystemWordList << " (wamerican)";
  for (int i = 0; i < 20; ++i) {
    const std::string password = qc::GenerateWords(list);
    EXPECT_EQ(qc::EstimatePassword(password).band, qc::StrengthBand::Strong) << password;
  }
}

}  // namespace
