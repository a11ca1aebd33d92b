// The limits of the container format, in one table that both directions use,
// so that whatever one direction writes the other one opens. Every size and
// count here is shared with the Windows edition and can never change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillbox::containers {

// Keying (see keying.h): the salt at a container's end, the key derivation's
// iterations and the derived key's bytes.
inline constexpr std::size_t kSaltSize = 128;
inline constexpr std::uint32_t kKeyIterations = 1000;
inline constexpr std::int32_t kDerivedKeySize = 32;

// Hidden names (see hidden_names.h): the nonce behind the name, and the
// longest name, since the trailer's length byte must hold N + 12.
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kMaxHiddenNameLength = 243;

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
