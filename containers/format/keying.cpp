/*
 * Draws salts and turns a password and a salt into a keyed cipher. KeyFromContainer reads the salt
 * from a file and hands it to KeyContainerCipher, which runs DeriveKey on the salt's hex text and
 * keys the cipher from the result. FinishWithCipher ends the use of that key once a container is
 * done.
 */
#include "containers/format/keying.h"

#include "cipher/sha256_component.h"
#include "hash/converters.h"
#include "hash/pbkdf2_hmac.h"
#include "hash/sha2_256.h"
#include "platform/secure_random.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {

std::vector<std::uint8_t> MakeSalt(std::size_t count) {
  std::vector<std::uint8_t> salt(count);
  std::uint8_t pool[64];
  std::size_t filled = 0;
  while (filled < count) {
    // A round yields at most 64 bytes, fewer when a 255 is dropped, so a 128-byte salt takes two
    // rounds or more.
    platform::SecureRandomBytes(pool, sizeof pool);
    for (std::uint8_t byte : pool) {
      // Rejecting 255 keeps the other 255 values equally likely.
      if (byte != 0xFF && filled < count) salt[filled++] = byte;
    }
  }
  platform::secure_zero(pool, sizeof pool);
  return salt;
}

std::vector<std::uint8_t> DeriveKey(const std::string& password, const std::string& saltText,
                                    std::uint32_t iterations) {
  const hash::TEncoding* utf8 = hash::TEncoding::UTF8();
  std::vector<std::uint8_t> p = hash::TextToBytes(password, utf8);
  const std::vector<std::uint8_t> s = hash::TextToBytes(saltText, utf8);
  auto kdf = hash::NewPBKDF2_HMAC(hash::NewSHA2_256(), p, s, iterations);
  platform::secure_zero(p);
  std::vector<std::uint8_t> key = kdf->DeriveBytes(kDerivedKeySize);
  kdf->Clear();
  return key;
}

std::string KeyString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void KeyContainerCipher(cipher::TRijndael& cipher, const std::string& password,
                        const std::vector<std::uint8_t>& salt) {
  std::vector<std::uint8_t> key =
      DeriveKey(password, hash::BytesToHexText(salt, false), kKeyIterations);
  std::string keyString = KeyString(key);
  platform::secure_zero(key);
  try {
    cipher.KeyFromText(keyString, cipher::TSha256Component::Class());
  } catch (...) {
    platform::secure_zero(keyString);
    throw;
  }
  platform::secure_zero(keyString);
}

void KeyFromContainer(cipher::TRijndael& cipher, const std::string& password,
                      platform::File& container, std::uint64_t cipherSize) {
  std::vector<std::uint8_t> salt(kSaltSize);
  // The salt is located from the front, so a name trailer may follow it, provided the caller left
  // both out of cipherSize.
  container.SetPosition(cipherSize);
  container.ReadBuffer(salt.data(), salt.size());
  KeyContainerCipher(cipher, password, salt);
  container.SetPosition(0);
}

void FinishWithCipher(cipher::TRijndael& cipher) {
  // A CipherWipeGuard also gets here when the derivation threw before the cipher was keyed.
  if (!cipher.Initialized()) return;
  cipher.ResetChain();
  cipher.WipeKey();
}

}  // namespace quillbox::containers
