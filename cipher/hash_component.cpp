/*
 * Gives the base hash component its do-nothing message operations and its class descriptor, and
 * feeds whole texts to the virtual AddBuffer that derived hashes override.
 */
#include "cipher/hash_component.h"

#include <algorithm>
#include <cstddef>

namespace quillbox::cipher {

const THashClass& THashComponent::Class() {
  static const THashClass descriptor(HashSize(), [] { return std::make_unique<THashComponent>(); });
  return descriptor;
}

void THashComponent::AddBuffer(const void*, std::uint32_t) {}

void THashComponent::FinishHash(void*) {}

void THashComponent::AddText(const std::string& text) {
  // AddBuffer takes 32-bit sizes; a longer text goes in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  std::size_t offset = 0;
  // The body runs once even for an empty text, so an AddBuffer that rejects an unstarted hash
  // still does so.
  do {
    const std::size_t n = std::min(kPiece, text.size() - offset);
    AddBuffer(text.data() + offset, static_cast<std::uint32_t>(n));
    offset += n;
  } while (offset < text.size());
}

}  // namespace quillbox::cipher
