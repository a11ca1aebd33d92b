#include "containers/passwords/password_verifier.h"

#include "hash/pbkdf2_hmac.h"
#include "hash/sha2_256.h"
#include "platform/secure_random.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::containers {
namespace {

constexpr std::size_t kSaltSize = 16;
constexpr std::int32_t kVerifierSize = 32;

// Every byte is compared, whatever the first difference, so the time taken
// tells nothing about how much of a guess was right.
bool SameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

}  // namespace

std::vector<std::uint8_t> PasswordVerifier::Derive(const std::string& password) const {
  const platform::WipedBytes secret(std::vector<std::uint8_t>(password.begin(), password.end()));
  const auto kdf = hash::NewPBKDF2_HMAC(hash::NewSHA2_256(), secret.value, salt_, kIterations);
  std::vector<std::uint8_t> derived = kdf->DeriveBytes(kVerifierSize);
  kdf->Clear();
  return derived;
}

void PasswordVerifier::Set(const std::string& password) {
  Clear();
  salt_.resize(kSaltSize);
  platform::SecureRandomBytes(salt_.data(), salt_.size());
  verifier_ = Derive(password);
}

bool PasswordVerifier::Matches(const std::string& password) const {
  if (verifier_.empty()) return false;
  platform::WipedBytes derived(Derive(password));
  return SameBytes(derived.value, verifier_);
}

void PasswordVerifier::Clear() {
  platform::secure_zero(salt_);
  platform::secure_zero(verifier_);
  salt_.clear();
  verifier_.clear();
}

}  // namespace quillbox::containers
