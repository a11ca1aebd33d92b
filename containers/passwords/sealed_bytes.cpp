/*
 * Seal makes one random key, enciphers the bytes once and stores one wrap per password, so adding
 * a password costs a wrap and not another copy of the data. Open walks the wraps until one accepts
 * the password, XORs the key back out and runs the same cipher pass again. A key borrowed from a
 * verifier travels in the same seal: Seal takes it out last, and Open hands it back. Seal, Open
 * and Clear share the member vectors, and an empty wrap list means nothing is held.
 */
#include "containers/passwords/sealed_bytes.h"

#include <algorithm>

#include "cipher/rijndael.h"
#include "containers/passwords/password_verifier.h"
#include "platform/secure_random.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::containers {
namespace {

constexpr std::size_t kKeySize = PasswordVerifier::kKeySize;
constexpr std::size_t kBlockSize = 16;
// CTR takes 32-bit sizes; pieces of whole blocks keep the counter running on.
constexpr std::size_t kPiece = std::size_t{1} << 30;

std::vector<std::uint8_t> RandomBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  platform::SecureRandomBytes(bytes.data(), size);
  return bytes;
}

// CTR enciphers and deciphers alike.
void RunCtr(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& initVector,
            const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  cipher::TRijndael cipher;
  cipher.KeyRaw(key.data(), kKeySize * 8, initVector.data());
  // A size of 2.5 GiB runs as pieces of 1, 1 and 0.5 GiB; a size of zero skips the loop.
  for (std::size_t done = 0; done < size; done += kPiece) {
    const auto piece = static_cast<std::uint32_t>(std::min(kPiece, size - done));
    cipher.EncipherCTR(in + done, out + done, piece);
  }
  cipher.WipeKey();
}

// Serves both ways, since XOR undoes itself: 5A ^ 3C = 66 and 66 ^ 3C = 5A. Both inputs must hold
// at least kKeySize bytes; nothing here checks it.
std::vector<std::uint8_t> Xor(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b) {
  std::vector<std::uint8_t> out(kKeySize);
  for (std::size_t i = 0; i < kKeySize; ++i) out[i] = a[i] ^ b[i];
  return out;
}

}  // namespace

void SealedBytes::AddWrap(const std::vector<std::uint8_t>& key,
                          const std::vector<std::uint8_t>& salt,
                          const std::vector<std::uint8_t>& kek,
                          const std::vector<std::uint8_t>& check) {
  wraps_.push_back(Wrap{salt, Xor(key, kek), check});
}

void SealedBytes::Seal(std::vector<std::uint8_t>& plain,
                       const std::vector<const std::string*>& passwords,
                       PasswordVerifier* alsoFor) {
  Clear();
  const platform::WipedBytes key(RandomBytes(kKeySize));
  initVector_ = RandomBytes(kBlockSize);
  ciphertext_.resize(plain.size());
  RunCtr(key.value, initVector_, plain.data(), ciphertext_.data(), plain.size());
  // Wiping comes before clear, which alone would leave the bytes in the buffer.
  platform::secure_zero(plain);
  plain.clear();
  for (const std::string* password : passwords) {
    const std::vector<std::uint8_t> salt = RandomBytes(PasswordVerifier::kSaltSize);
    std::vector<std::uint8_t> check;
    platform::WipedBytes kek;
    PasswordVerifier::Derive(*password, salt, check, kek.value);
    AddWrap(key.value, salt, kek.value, check);
  }
  if (alsoFor == nullptr || !alsoFor->HoldsKey()) return;
  AddWrap(key.value, alsoFor->Salt(), alsoFor->Key(), alsoFor->Check());
  // The same key enciphers a second text here, so it needs its own initialisation vector; sharing
  // one would repeat the keystream.
  verifierKeyInitVector_ = RandomBytes(kBlockSize);
  sealedVerifierKey_.resize(kKeySize);
  RunCtr(key.value, verifierKeyInitVector_, alsoFor->Key().data(), sealedVerifierKey_.data(),
         kKeySize);
  verifierSalt_ = alsoFor->Salt();
  // Must stay last, as the lines above still read the key.
  alsoFor->DropKey();
}

std::optional<std::vector<std::uint8_t>> SealedBytes::Open(const std::string& password,
                                                           PasswordVerifier* giveKeyBack) const {
  for (const Wrap& wrap : wraps_) {
    platform::WipedBytes kek;
    if (!PasswordVerifier::DeriveKeyIfMatches(password, wrap.salt, wrap.check, kek.value)) {
      continue;
    }
    const platform::WipedBytes key(Xor(wrap.wrappedKey, kek.value));
    std::vector<std::uint8_t> plain(ciphertext_.size());
    RunCtr(key.value, initVector_, ciphertext_.data(), plain.data(), plain.size());
    // An empty sealedVerifierKey_ means Seal took no key from a verifier.
    if (giveKeyBack != nullptr && !sealedVerifierKey_.empty()) {
      platform::WipedBytes verifierKey{std::vector<std::uint8_t>(kKeySize)};
      RunCtr(key.value, verifierKeyInitVector_, sealedVerifierKey_.data(), verifierKey.value.data(),
             kKeySize);
      giveKeyBack->TakeBackKey(verifierKey.value, verifierSalt_);
    }
    return plain;
  }
  return std::nullopt;
}

// Salts and initialisation vectors are dropped without wiping. Calling this on an empty object
// does no harm.
void SealedBytes::Clear() {
  for (Wrap& wrap : wraps_) {
    platform::secure_zero(wrap.wrappedKey);
    platform::secure_zero(wrap.check);
  }
  wraps_.clear();
  platform::secure_zero(ciphertext_);
  ciphertext_.clear();
  initVector_.clear();
  platform::secure_zero(sealedVerifierKey_);
  sealedVerifierKey_.clear();
  verifierKeyInitVector_.clear();
  verifierSalt_.clear();
}

}  // namespace quillbox::containers
