#include "platform/temporary_name.h"

#include "platform/pseudo_random.h"

namespace quillbox::platform {

std::string TemporaryName() {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  PseudoRandom generator;
  std::string name = kTemporaryMark;
  for (int i = 0; i < 10; ++i) name += kAlphabet[generator.Below(sizeof kAlphabet - 1)];
  return name;
}

bool IsTemporaryName(const std::string& name) {
  return name.find(kTemporaryMark) != std::string::npos;
}

}  // namespace quillbox::platform
