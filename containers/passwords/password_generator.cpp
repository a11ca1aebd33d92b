/*
 * Builds passwords from random indexes, picking from a fixed alphabet or from a word list. Both
 * generators draw through SecureIndex, and LoadWordList prepares a list that GenerateWords can
 * take.
 */
#include "containers/passwords/password_generator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/secure_random.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {
namespace {

constexpr std::size_t kShortestWord = 3;
constexpr std::size_t kLongestWord = 8;

bool FitForPassword(const std::string& word) {
  if (word.size() < kShortestWord || word.size() > kLongestWord) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

// The limit is the largest multiple of count that 64 bits hold. For 62 characters the maximum
// leaves a remainder of 15, so only the top 16 values are drawn again. A count of zero would
// divide by zero.
std::size_t SecureIndex(std::size_t count) {
  // Draws that fall in the incomplete last round of `count` are drawn again,
  // so that every index is equally likely.
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % count;
  std::uint64_t draw = 0;
  do {
    platform::SecureRandomBytes(&draw, sizeof draw);
  } while (draw >= limit);
  const auto index = static_cast<std::size_t>(draw % count);
  // The draw says which character or word was picked.
  platform::secure_zero(&draw, sizeof draw);
  return index;
}

std::string GenerateCharacters(std::size_t length) {
  const std::size_t alphabet = std::strlen(kPasswordCharacters);
  std::string password;
  password.reserve(length);
  for (std::size_t i = 0; i < length; ++i) password += kPasswordCharacters[SecureIndex(alphabet)];
  return password;
}

std::string GenerateWords(const std::vector<std::string>& list, std::size_t count) {
  std::string password;
  // SecureIndex must not be called with a count of zero.
  if (list.empty()) return password;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) password += kWordSeparator;
    password += list[SecureIndex(list.size())];
  }
  return password;
}

std::vector<std::string> LoadWordList(const std::string& path) {
  std::vector<std::string> words;
  std::ifstream file(path);
  std::string line;
  // A file that did not open ends this loop at once, and the empty list then falls under the
  // minimum below.
  while (std::getline(file, line)) {
    if (FitForPassword(line)) words.push_back(line);
  }
  // unique drops only neighbouring repeats, so the sort has to come first. The minimum is tested
  // after both, so repeats cannot lift a short list over it.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  if (words.size() < kMinimumWordList) words.clear();
  return words;
}

}  // namespace quillbox::containers
