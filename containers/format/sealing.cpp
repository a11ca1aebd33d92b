#include "containers/format/sealing.h"

#include <cstdint>
#include <vector>

#include "containers/format/keying.h"
#include "containers/format/limits.h"

namespace quillbox::containers {
namespace {

// The cipher's stream operations count bytes in 32 bits (kMaxCipherBytes);
// a silent cut would lose the rest of the text.
constexpr const char* kTooLargeToSeal = "Texts must be smaller than 4GB";

}  // namespace

bool SealToBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                  const std::string& password, platform::Stream& plain) {
  const std::vector<std::uint8_t> salt = MakeSalt(kSaltSize);
  buffer.Clear();
  plain.SetPosition(0);
  if (plain.Size() > kMaxCipherBytes) throw Error(kTooLargeToSeal);
  buffer.Reserve(plain.Size() + kSaltSize);
  CipherWipeGuard guard(cipher);
  KeyContainerCipher(cipher, password, salt);
  cipher.EncipherStream(plain, buffer, static_cast<std::uint32_t>(plain.Size()));
  FinishWithCipher(cipher);
  const std::uint64_t size = buffer.Size() + kSaltSize;
  buffer.SetSize(size);
  buffer.SetPosition(size - kSaltSize);
  buffer.Write(salt.data(), salt.size());
  buffer.SetPosition(0);
  return true;
}

bool OpenFromBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                    const std::string& password, platform::Stream& target) {
  std::vector<std::uint8_t> salt(kSaltSize, 0);
  // A buffer shorter than the salt wraps to a huge position and reads nothing,
  // which ReadBuffer reports as "Stream read error".
  buffer.SetPosition(buffer.Size() - kSaltSize);
  buffer.ReadBuffer(salt.data(), salt.size());
  buffer.SetPosition(0);
  const std::uint64_t cipherSize = buffer.Size() - kSaltSize;
  if (cipherSize > kMaxCipherBytes) throw Error(kTooLargeToSeal);
  CipherWipeGuard guard(cipher);
  KeyContainerCipher(cipher, password, salt);
  target.SetPosition(0);
  // Deciphered in place of a copy: a document's container can be hundreds
  // of megabytes, and every fresh buffer of that size costs its page faults.
  cipher.DecipherStream(buffer, target, static_cast<std::uint32_t>(cipherSize));
  buffer.Clear();
  FinishWithCipher(cipher);
  return true;
}

}  // namespace quillbox::containers
