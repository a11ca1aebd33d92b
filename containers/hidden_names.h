// Hidden file names: a container's own name, encrypted under the password,
// travels in a trailer behind the salt while the file carries a random GUID.
//
// Trailer, in file order (N = the name's byte count, at most 243):
//   N bytes   the name's UTF-8 bytes, AES-256-CBC with the stream-style tail
//   12 bytes  nonce, each byte 0..254
//   1 byte    (N + 12) mod 256
// Key = SHA-256(lower-case hex of SHA-1(UTF-16LE password) + the 12 nonce
// bytes); the salt and key derivation of the container are not involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "containers/host.h"

namespace quillbox::containers {

inline constexpr std::size_t kNonceSize = 12;
// The length byte must hold N + 12.
inline constexpr std::size_t kMaxHiddenNameLength = 243;

struct TRestoredName {
  std::string NewPath;             // the container's path after renaming; empty without a name
  std::string GivenPath;           // the path passed in
  std::int32_t TrailerLength = 0;  // length byte + 1 when a name was read, else 0
};

// The encrypted name followed by a fresh nonce: N + 12 bytes.
std::vector<std::uint8_t> EncryptNameBlock(const std::string& password, const std::string& name);

// The name in a block (ciphertext + nonce); empty for an empty block or one
// of 12 bytes or fewer. A wrong password gives meaningless bytes.
std::string DecryptNameBlock(const std::string& password, const std::vector<std::uint8_t>& block);

// Whether a decrypted name may be used as a container's name: valid UTF-8
// without control characters, no "/" or zero byte, not "." or "..", and a
// file container's name (it ends in ".sec" after another extension), which
// is all that is ever hidden. Anything else is what a wrong password gives.
bool IsAcceptableRestoredName(const std::string& name);

// Appends the trailer to the container and renames it to a fresh GUID in its
// folder; returns the new path. A name longer than 243 bytes cannot be hidden:
// the container keeps it, the log says why, and its path is returned. File
// errors raise.
std::string HideContainerName(Host& host, const std::string& containerPath);

// Reads the trailer and renames the file back to its old name (a free variant
// if that name is taken, with a note in the log). The trailer stays in the
// file. File errors raise.
TRestoredName RestoreContainerName(Host& host, const std::string& path);

}  // namespace quillbox::containers
