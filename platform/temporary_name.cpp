/*
 * Builds a name from the fixed mark and random characters, and recognises one by the same mark,
 * length and alphabet, so both functions must change together.
 */
#include "platform/temporary_name.h"

#include <cstring>

#include "platform/pseudo_random.h"

namespace quillbox::platform {
namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kRandomLength = 10;

bool InAlphabet(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string TemporaryName() {
  PseudoRandom generator;
  std::string name = kTemporaryMark;
  for (std::size_t i = 0; i < kRandomLength; ++i) {
    // sizeof counts the closing NUL too, so one less gives the 62 characters.
    name += kAlphabet[generator.Below(sizeof kAlphabet - 1)];
  }
  return name;
}

bool IsTemporaryName(const std::string& name) {
  const std::size_t mark = std::strlen(kTemporaryMark);
  // With the total fixed at 31, exactly ten characters (21 to 30) remain for the loop.
  if (name.size() != mark + kRandomLength || name.compare(0, mark, kTemporaryMark) != 0) {
    return false;
  }
  for (std::size_t i = mark; i < name.size(); ++i) {
    if (!InAlphabet(name[i])) return false;
  }
  return true;
}

}  // namespace quillbox::platform
