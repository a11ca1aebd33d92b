// Random passwords from the system's secure random source: characters, or
// words drawn from the system's word list. Every pick is uniform (no modulo
// bias), so the strength of a generated password is exactly what its length
// gives: log2(alphabet size) bits a character, log2(list size) bits a word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillbox::containers {

// Letters and digits only: every keyboard layout has them, and a password
// that is typed on another machine (or into the Windows edition) must come
// out the same. 20 of the 62 give 119 bits.
inline constexpr const char* kPasswordCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t kGeneratedCharacters = 20;

// Six words: with the 35,000 short words of Debian's American English list,
// 90 bits, enough for the hidden names too (see the README).
inline constexpr std::size_t kGeneratedWords = 6;
inline constexpr const char* kWordSeparator = "-";
// Debian's word list (wamerican and the like, through the alternatives
// system); the generator offers words only where one is installed.
inline constexpr const char* kSystemWordList = "/usr/share/dict/words";
// A list much shorter than this would make six words weak.
inline constexpr std::size_t kMinimumWordList = 4096;

// A uniform index below `count` (count > 0) from the secure source.
std::size_t SecureIndex(std::size_t count);

// `length` characters from kPasswordCharacters.
std::string GenerateCharacters(std::size_t length = kGeneratedCharacters);

// `count` words from `list`, joined by kWordSeparator.
std::string GenerateWords(const std::vector<std::string>& list,
                          std::size_t count = kGeneratedWords);

// The words of the list at `path` fit for a password: three to eight
// lower-case ASCII letters (no names, possessives or accented letters, which
// a person could type in more than one way), each once, sorted. Empty when
// the file is missing or holds fewer than kMinimumWordList of them.
std::vector<std::string> LoadWordList(const std::string& path = kSystemWordList);

}  // namespace quillbox::containers
