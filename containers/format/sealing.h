// Sealing a whole plaintext into an in-memory container and opening it again.
//
// Container layout (no header, no check value):
//   offset 0   N bytes   ciphertext, exactly as long as the plaintext
//   offset N   128 bytes salt
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "cipher/rijndael.h"
#include "platform/file.h"
#include "platform/memory_stream.h"

namespace quillbox::containers {

// Replaces `buffer` with the container of all of `plain` under a fresh salt;
// `buffer`'s position is 0 afterwards. Returns true.
bool SealToBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                  const std::string& password, platform::Stream& plain);

// Deciphers the container in `buffer` in the buffer's own memory: afterwards
// it holds the plaintext alone (the salt cut off), at position 0. A wrong
// password is not detected. A buffer shorter than 128 bytes raises
// EStreamError "Stream read error", and one whose ciphertext is over 4 GB
// raises "Texts must be smaller than 4GB"; either keeps its bytes.
void OpenInPlace(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                 const std::string& password);

// Deciphers the container in `buffer` into `target` (written from its start)
// and empties `buffer`, also when `target` fails. Returns true; fails as
// OpenInPlace does.
bool OpenFromBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                    const std::string& password, platform::Stream& target);

// Receives a container's plaintext a piece at a time, in order.
using PlaintextPieces = std::function<void(const std::uint8_t* data, std::size_t size)>;

// Deciphers the container that is all of `container` a piece at a time,
// handing each piece to `take`: no copy of the whole ciphertext or
// plaintext is made. The pieces pass through one buffer of a few hundred
// KiB, wiped as the open ends on every way out; each but the last is a
// whole number of cipher blocks. Fails as OpenFromBuffer does: a container
// shorter than 128 bytes raises EStreamError "Stream read error", and so
// does one that ends before its size (it shrank while read); file errors
// pass through. A wrong password is not detected.
void OpenFromFile(cipher::TRijndael& cipher, platform::File& container, const std::string& password,
                  const PlaintextPieces& take);

}  // namespace quillbox::containers
