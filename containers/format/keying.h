// Keying a container from the password and its salt.
//
// key = SHA-256(PBKDF2-HMAC-SHA-256(UTF-8 password, upper-case hex text of the
// salt, 1000 iterations, 32 bytes)), used for AES-256 in CBC mode with the
// encryption of a zero block as initialisation vector. These constants are
// shared with the Windows edition and can never change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cipher/rijndael.h"
#include "containers/format/limits.h"
#include "platform/file_stream.h"

namespace quillbox::containers {

// `count` bytes from the secure source, each uniform in 0..254 (255 never
// occurs: the byte is drawn again).
std::vector<std::uint8_t> MakeSalt(std::size_t count);

// The 32-byte PBKDF2-HMAC-SHA-256 key of the password's and the salt text's
// UTF-8 bytes.
std::vector<std::uint8_t> DeriveKey(const std::string& password, const std::string& saltText,
                                    std::uint32_t iterations);

// The bytes as an 8-bit string of the same length (zero bytes included).
std::string KeyString(const std::vector<std::uint8_t>& bytes);

// Keys `cipher` for the container with this salt. Every intermediate copy of
// key material is wiped before returning.
void KeyContainerCipher(cipher::TRijndael& cipher, const std::string& password,
                        const std::vector<std::uint8_t>& salt);

// Keys `cipher` for `container`, whose salt follows its `cipherSize` bytes of
// ciphertext, and sets the container back to its start for the deciphering.
void KeyFromContainer(cipher::TRijndael& cipher, const std::string& password,
                      platform::File& container, std::uint64_t cipherSize);

// Resets the chain and wipes the key, in this order; after every container.
// Does nothing when the cipher is not keyed.
void FinishWithCipher(cipher::TRijndael& cipher);

// Calls FinishWithCipher when it goes out of scope, so a failure in the middle
// of a container leaves no key behind either.
class CipherWipeGuard {
 public:
  explicit CipherWipeGuard(cipher::TRijndael& cipher) : cipher_(cipher) {}
  ~CipherWipeGuard() { FinishWithCipher(cipher_); }
  CipherWipeGuard(const CipherWipeGuard&) = delete;
  CipherWipeGuard& operator=(const CipherWipeGuard&) = delete;

 private:
  cipher::TRijndael& cipher_;
};

}  // namespace quillbox::containers
