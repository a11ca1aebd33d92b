#include "containers/passwords/password_strength.h"

#include <zxcvbn.h>

#include <array>
#include <cmath>

namespace quillbox::containers {
namespace {

constexpr double kMinute = 60;
constexpr double kHour = 60 * kMinute;
constexpr double kDay = 24 * kHour;
constexpr double kYear = 365.25 * kDay;
constexpr double kMonth = kYear / 12;

// The band limits: what an attacker can afford to spend on one person's
// files, and that with a thousandfold margin for faster hardware.
constexpr double kWeakBelow = kYear;
constexpr double kStrongFrom = 1000 * kYear;
// Beyond this the number means nothing to a reader.
constexpr double kBeyondWords = 1e6 * kYear;

struct Unit {
  double seconds;
  const char* name;
};
// Largest first.
constexpr std::array<Unit, 6> kUnits{{{kYear, "year"},
                                      {kMonth, "month"},
                                      {kDay, "day"},
                                      {kHour, "hour"},
                                      {kMinute, "minute"},
                                      {1, "second"}}};

// 45000 -> "45,000".
std::string WithSeparators(long long n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Two significant digits from 100 on: "about 45,000 years", not "about
// 45,123 years", which would claim a precision the estimate lacks.
long long Rounded(double count) {
  if (count < 100) return std::llround(count);
  const double scale = std::pow(10.0, std::floor(std::log10(count)) - 1);
  return std::llround(std::round(count / scale) * scale);
}

}  // namespace

PasswordEstimate EstimateFromBits(double bits) {
  PasswordEstimate estimate;
  estimate.bits = bits;
  estimate.seconds = std::exp2(bits) / kGuessesPerSecond;
  estimate.band = estimate.seconds < kWeakBelow    ? StrengthBand::Weak
                  : estimate.seconds < kStrongFrom ? StrengthBand::Fair
                                                   : StrengthBand::Strong;
  return estimate;
}

PasswordEstimate EstimatePassword(const std::string& password) {
  // No user dictionary and no match details: only the number leaves the
  // estimator, and nothing of the password is kept.
  return EstimateFromBits(ZxcvbnMatch(password.c_str(), nullptr, nullptr));
}

std::string GuessTimeWords(double seconds) {
  if (seconds < 1) return "could be guessed in less than a second";
  if (seconds >= kBeyondWords) return "would take more than a million years to guess";
  for (std::size_t i = 0; i < kUnits.size(); ++i) {
    const Unit& unit = kUnits[i];
    if (seconds < unit.seconds) continue;
    long long count = Rounded(seconds / unit.seconds);
    const char* name = unit.name;
    // 59.7 minutes reads better as about 1 hour than as about 60 minutes.
    if (i > 0 && count * unit.seconds >= kUnits[i - 1].seconds) {
      count = 1;
      name = kUnits[i - 1].name;
    }
    return "could be guessed in about " + WithSeparators(count) + " " + name +
           (count == 1 ? "" : "s");
  }
  return "could be guessed in less than a second";
}

std::string BandName(StrengthBand band) {
  switch (band) {
    case StrengthBand::Weak:
      return "Weak";
    case StrengthBand::Fair:
      return "Fair";
    case StrengthBand::Strong:
      return "Strong";
  }
  return "Weak";
}

std::string StrengthLine(const PasswordEstimate& estimate) {
  return BandName(estimate.band) + ": " + GuessTimeWords(estimate.seconds);
}

std::string HiddenNamesLine(const PasswordEstimate& estimate) {
  return "Hidden file names " + GuessTimeWords(estimate.seconds / kNameBlockSpeedup) +
         " (their block is tested about " + WithSeparators(Rounded(kNameBlockSpeedup)) +
         " times faster)";
}

std::string WeakPasswordWarning(const PasswordEstimate& estimate) {
  return "This password is weak: it " + GuessTimeWords(estimate.seconds) +
         " by anyone who has one of its files. Six or more random words are far safer.";
}

}  // namespace quillbox::containers
