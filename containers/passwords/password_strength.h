// How long a password would stand up to someone who holds one of its
// containers and tests passwords against it, in words a person understands
// ("could be guessed in about 3 hours"). The estimate is zxcvbn's (Debian's
// libzxcvbn): it knows common passwords, words, names, keyboard patterns,
// dates and substitutions, and returns the base-2 logarithm of the number of
// guesses an attacker who tries likely passwords first would need.
//
// Nothing here keeps, logs or sends the password or the estimate anywhere:
// the caller gets a value and decides what to show.
#pragma once

#include <string>

namespace quillbox::containers {

// The guessing rate assumed: an offline attack on a container, a billion
// passwords a second. Each guess costs one PBKDF2-HMAC-SHA-256 derivation of
// 1000 iterations (about 2000 SHA-256 blocks, see keying.h); a current
// high-end graphics card computes some 2e10 SHA-256 blocks a second, so
// about 1e7 guesses, and an attacker who rents a hundred cards gets 1e9. The
// 1000 iterations are fixed by the format, so only a stronger password buys
// time. The block that hides an encrypted file name is keyed without the slow
// derivation and can be tested about a thousand times faster (the README
// says so); the words below are for the container itself.
inline constexpr double kGuessesPerSecond = 1e9;

enum class StrengthBand {
  Weak,    // guessed within a year
  Fair,    // within a thousand years
  Strong,  // more than that: room for attackers getting faster for decades
};

struct PasswordEstimate {
  double bits = 0;     // log2 of the guesses needed
  double seconds = 0;  // at kGuessesPerSecond
  StrengthBand band = StrengthBand::Weak;
};

// The estimate of a password (UTF-8; an empty one is the weakest).
PasswordEstimate EstimatePassword(const std::string& password);
// The same from a number of bits, as the estimator gives it.
PasswordEstimate EstimateFromBits(double bits);

// "could be guessed in less than a second", "could be guessed in about
// 3 hours", ..., "would take more than a million years to guess".
std::string GuessTimeWords(double seconds);
// "Weak", "Fair", "Strong".
std::string BandName(StrengthBand band);
// The band and the time together: "Weak: could be guessed in about 3 hours".
std::string StrengthLine(const PasswordEstimate& estimate);
// The short warning given before a weak password is used; it refuses nothing.
std::string WeakPasswordWarning(const PasswordEstimate& estimate);

}  // namespace quillbox::containers
