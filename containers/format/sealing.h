// Sealing a whole plaintext into an in-memory container and opening it again.
//
// Container layout (no header, no check value):
//   offset 0   N bytes   ciphertext, exactly as long as the plaintext
//   offset N   128 bytes salt
#pragma once

#include <string>

#include "cipher/rijndael.h"
#include "platform/memory_stream.h"

namespace quillbox::containers {

// Replaces `buffer` with the container of all of `plain` under a fresh salt;
// `buffer`'s position is 0 afterwards. Returns true.
bool SealToBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                  const std::string& password, platform::Stream& plain);

// Deciphers the container in `buffer` into `target` (written from its start)
// and empties `buffer`. Returns true; a wrong password is not detected. A
// buffer shorter than 128 bytes raises EStreamError "Stream read error" and
// keeps its bytes.
bool OpenFromBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                    const std::string& password, platform::Stream& target);

}  // namespace quillbox::containers
