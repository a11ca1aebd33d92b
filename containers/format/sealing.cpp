#include "containers/format/sealing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "containers/format/keying.h"
#include "containers/format/limits.h"
#include "platform/wiped_block.h"

namespace quillbox::containers {
namespace {

// The cipher's stream operations count bytes in 32 bits (kMaxCipherBytes);
// a silent cut would lose the rest of the text.
constexpr const char* kTooLargeToSeal = "Texts must be smaller than 4GB";

// How much of a container OpenFromFile reads and deciphers at a time: as
// large as the file stream's buffer, so that reads bypass it, and small
// enough that a piece read, deciphered and decoded stays in the cache. A
// multiple of the block size, so that the chain runs on as in one call.
constexpr std::size_t kOpenPiece = 256 * 1024;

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

void OpenInPlace(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                 const std::string& password) {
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
  buffer.SetSize(cipherSize);
  // The cipher counts a call's bytes in 32 bits; whole gibibytes keep the
  // chain running on between the calls.
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 30;
  for (std::uint64_t done = 0; done < cipherSize;) {
    const auto n = static_cast<std::uint32_t>(std::min(kPiece, cipherSize - done));
    cipher.DecipherBuffer(buffer.Data() + done, buffer.Data() + done, n);
    done += n;
  }
  FinishWithCipher(cipher);
}

bool OpenFromBuffer(cipher::TRijndael& cipher, platform::MemoryStream& buffer,
                    const std::string& password, platform::Stream& target) {
  OpenInPlace(cipher, buffer, password);
  // The buffer holds the plaintext now: emptied, and so wiped, on every way
  // out.
  struct Emptied {
    platform::MemoryStream& buffer;
    ~Emptied() { buffer.Clear(); }
  } emptied{buffer};
  target.SetPosition(0);
  target.Write(buffer.Data(), static_cast<std::size_t>(buffer.Size()));
  return true;
}

void OpenFromFile(cipher::TRijndael& cipher, platform::File& container, const std::string& password,
                  const PlaintextPieces& take) {
  const std::uint64_t size = container.Size();
  if (size < kSaltSize) throw platform::EStreamError(platform::kStreamReadError);
  const std::uint64_t cipherSize = size - kSaltSize;
  if (cipherSize > kMaxCipherBytes) throw Error(kTooLargeToSeal);
  CipherWipeGuard guard(cipher);
  KeyFromContainer(cipher, password, container, cipherSize);
  platform::WipedBlock piece(kOpenPiece);
  for (std::uint64_t done = 0; done < cipherSize;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kOpenPiece, cipherSize - done));
    piece.Used(n);
    container.ReadBuffer(piece.Data(), n);
    cipher.DecipherBuffer(piece.Data(), piece.Data(), static_cast<std::uint32_t>(n));
    take(piece.Data(), n);
    done += n;
  }
  FinishWithCipher(cipher);
}

}  // namespace quillbox::containers
