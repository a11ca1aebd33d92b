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

#include "containers/core/host.h"
#include "containers/format/limits.h"
#include "platform/file.h"

namespace quillbox::containers {

struct TRestoredName {
  std::string NewPath;             // where the hidden name points; empty without a name
  std::string GivenPath;           // the path passed in
  std::int32_t TrailerLength = 0;  // length byte + 1 when a name was read, else 0
};

// The encrypted name followed by a fresh nonce: N + 12 bytes.
std::vector<std::uint8_t> EncryptNameBlock(const std::string& password, const std::string& name);

// The name in a block (ciphertext + nonce); empty for an empty block or one
// of 12 bytes or fewer. A wrong password gives meaningless bytes.
std::string DecryptNameBlock(const std::string& password, const std::vector<std::uint8_t>& block);

// The one rule both sides keep: a name is hidden only when reading it back
// would accept it, and a name read back is used only when it passes. Valid
// UTF-8 without control characters (C0, DEL, C1), no "/" or zero byte, not
// "." or "..", at most 243 bytes, and a file container's name (it ends in
// ".sec" after another extension), which is all that is ever hidden.
//
// Read back under a wrong password the name is uniformly random bytes, and the
// rule then is itself a check of the password: the last four bytes must be
// ".sec" (2^-32) and another "." must come at the second byte or later, among
// bytes that are all valid name bytes. For m = N - 4 bytes before ".sec",
// that is at most (m - 1) / 256 * 0.46^(m - 1) <= 2^-9.1 for every m (random
// bytes stay valid, control-free UTF-8 at a rate below 0.46 per byte), so a
// wrong password yields an acceptable name with chance below 2^-41, whatever
// the name's length.
bool IsRestorableName(const std::string& name);

// The trailer that hides `name`: its block (EncryptNameBlock) and the length
// byte.
std::vector<std::uint8_t> NameTrailer(const std::string& password, const std::string& name);

// A fresh braced GUID name in the folder of `path`.
std::string GuidPathBeside(const std::string& path);

// Reads the trailer at the end of `file`, the open container at `path`,
// without changing anything: NewPath is the path its name points to (the
// folder of `path` + the name), TrailerLength the trailer's size. When no name can be read (no
// trailer, a length byte of 0 or not smaller than the file, a block of 12 bytes or fewer, a name
// the rule above refuses), NewPath is empty and TrailerLength 0. File errors raise.
TRestoredName ReadContainerName(Host& host, platform::File& file, const std::string& path);

}  // namespace quillbox::containers
