// The limits of the container format, in one table that both directions use,
// so that whatever one direction writes the other one opens.
#pragma once

#include <cstdint>

namespace quillbox::containers {

// The stream operations count the enciphered bytes in 32 bits.
inline constexpr std::uint64_t kMaxCipherBytes = 4294967295u;
// A plain file is encrypted when its whole content fits the count.
inline constexpr std::uint64_t kMaxPlainFileSize = kMaxCipherBytes;
// A container is decrypted when its ciphertext part (its size less the salt
// and any name trailer) fits the count: every container that this program
// or the Windows edition made, hidden names included.
inline constexpr bool CipherPartFits(std::uint64_t containerSize, std::uint64_t trailerAndSalt) {
  return containerSize >= trailerAndSalt && containerSize - trailerAndSalt <= kMaxCipherBytes;
}

// The longest file name the usual Linux file systems take, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

}  // namespace quillbox::containers
