#include "containers/passwords/sealed_bytes.h"

#include <algorithm>

#include "cipher/rijndael.h"
#include "containers/passwords/password_verifier.h"
#include "hash/pbkdf2_hmac.h"
#include "hash/sha2_256.h"
#include "platform/secure_random.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::containers {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kBlockSize = 16;
// CTR takes 32-bit sizes; pieces of whole blocks keep the counter running on.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// Key-encrypting half and check half, from one derivation.
std::vector<std::uint8_t> Derive(const std::string& password,
                                 const std::vector<std::uint8_t>& salt) {
  const platform::WipedBytes secret(std::vector<std::uint8_t>(password.begin(), password.end()));
  const auto kdf =
      hash::NewPBKDF2_HMAC(hash::NewSHA2_256(), secret.value, salt, PasswordVerifier::kIterations);
  std::vector<std::uint8_t> derived = kdf->DeriveBytes(2 * kKeySize);
  kdf->Clear();
  return derived;
}

bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < size; ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// CTR enciphers and deciphers alike.
void RunCtr(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& initVector,
            const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  cipher::TRijndael cipher;
  cipher.KeyRaw(key.data(), kKeySize * 8, initVector.data());
  for (std::size_t done = 0; done < size; done += kPiece) {
    const auto piece = static_cast<std::uint32_t>(std::min(kPiece, size - done));
    cipher.EncipherCTR(in + done, out + done, piece);
  }
  cipher.WipeKey();
}

}  // namespace

void SealedBytes::Seal(std::vector<std::uint8_t>& plain,
                       const std::vector<const std::string*>& passwords) {
  Clear();
  platform::WipedBytes key{std::vector<std::uint8_t>(kKeySize)};
  platform::SecureRandomBytes(key.value.data(), kKeySize);
  initVector_.resize(kBlockSize);
  platform::SecureRandomBytes(initVector_.data(), kBlockSize);
  ciphertext_.resize(plain.size());
  RunCtr(key.value, initVector_, plain.data(), ciphertext_.data(), plain.size());
  platform::secure_zero(plain);
  plain.clear();
  for (const std::string* password : passwords) {
    Wrap wrap;
    wrap.salt.resize(kSaltSize);
    platform::SecureRandomBytes(wrap.salt.data(), kSaltSize);
    const platform::WipedBytes derived(Derive(*password, wrap.salt));
    wrap.wrappedKey.resize(kKeySize);
    for (std::size_t i = 0; i < kKeySize; ++i) wrap.wrappedKey[i] = key.value[i] ^ derived.value[i];
    wrap.check.assign(derived.value.begin() + kKeySize, derived.value.end());
    wraps_.push_back(std::move(wrap));
  }
}

std::optional<std::vector<std::uint8_t>> SealedBytes::Open(const std::string& password) const {
  for (const Wrap& wrap : wraps_) {
    const platform::WipedBytes derived(Derive(password, wrap.salt));
    if (!SameBytes(derived.value.data() + kKeySize, wrap.check.data(), kKeySize)) continue;
    platform::WipedBytes key{std::vector<std::uint8_t>(kKeySize)};
    for (std::size_t i = 0; i < kKeySize; ++i) key.value[i] = wrap.wrappedKey[i] ^ derived.value[i];
    std::vector<std::uint8_t> plain(ciphertext_.size());
    RunCtr(key.value, initVector_, ciphertext_.data(), plain.data(), plain.size());
    return plain;
  }
  return std::nullopt;
}

void SealedBytes::Clear() {
  for (Wrap& wrap : wraps_) {
    platform::secure_zero(wrap.wrappedKey);
    platform::secure_zero(wrap.check);
  }
  wraps_.clear();
  platform::secure_zero(ciphertext_);
  ciphertext_.clear();
  initVector_.clear();
}

}  // namespace quillbox::containers
