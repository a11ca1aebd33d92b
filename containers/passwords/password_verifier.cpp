/*
 * Turns a password into a check and a key by reading one PBKDF2 stream in a fixed order, first 32
 * bytes of check, then 32 of key. Set stores both under a fresh salt; Matches and
 * DeriveKeyIfMatches derive the check again and compare it. An empty check_ means that nothing is
 * set. The key can leave and return through DropKey and TakeBackKey while salt and check stay.
 */
#include "containers/passwords/password_verifier.h"

#include <memory>
#include <utility>

#include "hash/pbkdf2_hmac.h"
#include "hash/sha2_256.h"
#include "platform/secure_random.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::containers {
namespace {

// Every byte is compared, whatever the first difference, so the time taken
// tells nothing about how much of a guess was right.
bool SameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// One derivation, read a piece at a time: each 32-byte piece is one block of
// PBKDF2, computed only when it is asked for.
class Derivation {
 public:
  Derivation(const std::string& password, const std::vector<std::uint8_t>& salt) {
    const platform::WipedBytes secret(std::vector<std::uint8_t>(password.begin(), password.end()));
    kdf_ = hash::NewPBKDF2_HMAC(hash::NewSHA2_256(), secret.value, salt,
                                PasswordVerifier::kIterations);
  }
  Derivation(const Derivation&) = delete;
  Derivation& operator=(const Derivation&) = delete;
  ~Derivation() { kdf_->Clear(); }

  // Each call goes on where the last one stopped, so the order of calls decides what the bytes
  // mean: the check must be read before the key.
  std::vector<std::uint8_t> Next(std::size_t size) {
    return kdf_->DeriveBytes(static_cast<std::int32_t>(size));
  }

 private:
  std::shared_ptr<hash::IPBKDF2_HMAC> kdf_;
};

}  // namespace

void PasswordVerifier::Derive(const std::string& password, const std::vector<std::uint8_t>& salt,
                              std::vector<std::uint8_t>& check, std::vector<std::uint8_t>& key) {
  Derivation derivation(password, salt);
  check = derivation.Next(kCheckSize);
  key = derivation.Next(kKeySize);
}

bool PasswordVerifier::DeriveKeyIfMatches(const std::string& password,
                                          const std::vector<std::uint8_t>& salt,
                                          const std::vector<std::uint8_t>& check,
                                          std::vector<std::uint8_t>& key) {
  // An empty check could not equal 32 derived bytes anyway; returning here saves the 50000
  // iterations.
  if (check.empty()) return false;
  Derivation derivation(password, salt);
  const platform::WipedBytes derived(derivation.Next(kCheckSize));
  if (!SameBytes(derived.value, check)) return false;
  // This second block costs another 50000 iterations, spent only after a match.
  key = derivation.Next(kKeySize);
  return true;
}

void PasswordVerifier::Set(const std::string& password) {
  Clear();
  salt_.resize(kSaltSize);
  platform::SecureRandomBytes(salt_.data(), salt_.size());
  Derive(password, salt_, check_, key_);
}

bool PasswordVerifier::Matches(const std::string& password) const {
  if (check_.empty()) return false;
  Derivation derivation(password, salt_);
  const platform::WipedBytes derived(derivation.Next(kCheckSize));
  return SameBytes(derived.value, check_);
}

void PasswordVerifier::DropKey() {
  // Wiped before clear, which only sets the size to zero and leaves the bytes in the buffer.
  platform::secure_zero(key_);
  key_.clear();
}

void PasswordVerifier::TakeBackKey(std::vector<std::uint8_t>& key,
                                   const std::vector<std::uint8_t>& salt) {
  // A Set in the meantime has drawn a new salt, so a key taken before it no longer fits check_ and
  // is refused. After Clear the salt is empty, and no key is taken back at all.
  if (!salt_.empty() && salt == salt_ && key.size() == kKeySize) {
    DropKey();
    key_ = std::move(key);
  }
  // Reached on both paths, so a refused key is wiped as well and the caller ends up with an empty
  // vector either way.
  platform::secure_zero(key);
  key.clear();
}

void PasswordVerifier::Clear() {
  platform::secure_zero(salt_);
  platform::secure_zero(check_);
  DropKey();
  salt_.clear();
  check_.clear();
}

}  // namespace quillbox::containers
