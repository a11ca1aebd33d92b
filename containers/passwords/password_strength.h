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
// time.
inline constexpr double kGuessesPerSecond = 1e9;

// The block that hides an encrypted file name is keyed without the slow
// derivation: one guess at it costs a SHA-1 of the password and a SHA-256 of
// 52 bytes, against the container's PBKDF2 (see hidden_names.h, keying.h).
// Counted in hash compressions (64-byte blocks) for a password of up to 27
// characters, the AES work being the same on both sides:
//   container: HMAC's two padded keys, 2; the first round over the salt's
//     hex text and the block index, 5 inner and 1 outer; every further
//     iteration 2; the key's own SHA-256 of the 32 derived bytes, 1;
//   name block: the SHA-1, 1; the SHA-256 of the key text, 1.
namespace strength_detail {
// The format's sizes (format/limits.h, a room above this one; the strength
// test holds them equal): the salt's bytes, written as hex text, the key
// derivation's iterations, the derived key's bytes, a name block's nonce.
inline constexpr int kSaltBytes = 128;
inline constexpr int kIterations = 1000;
inline constexpr int kDerivedKeyBytes = 32;
inline constexpr int kNonceBytes = 12;
constexpr int Compressions(int bytes) {
  return (bytes + 9 + 63) / 64;  // with SHA padding's 0x80 and 8-byte length
}
inline constexpr int kContainerGuessCompressions =
    2 + (Compressions(64 + 2 * kSaltBytes + 4) - 1) + (Compressions(64 + 32) - 1) +
    2 * (kIterations - 1) + Compressions(kDerivedKeyBytes);
inline constexpr int kNameGuessCompressions = 1 + Compressions(40 + kNonceBytes);
}  // namespace strength_detail
// About a thousand (2007 / 2).
inline constexpr double kNameBlockSpeedup =
    static_cast<double>(strength_detail::kContainerGuessCompressions) /
    strength_detail::kNameGuessCompressions;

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
// With "Encrypt File Names" on, what the estimate means for the names: "Hidden
// file names could be guessed in about 47 years (their block is tested about
// 1,000 times faster)".
std::string HiddenNamesLine(const PasswordEstimate& estimate);
// The short warning given before a weak password is used; it refuses nothing.
std::string WeakPasswordWarning(const PasswordEstimate& estimate);

}  // namespace quillbox::containers
