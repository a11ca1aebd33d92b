/*
 * Keeps one digest for each distinct password, a SHA-256 over the object's random salt and then
 * the password. Add and Contains both go through DigestOf, so equal passwords meet as equal
 * digests. The salt must not change once digests_ has entries, or none of them would be found
 * again.
 */
#include "containers/passwords/confirmed_passwords.h"

#include <algorithm>

#include "cipher/sha256_component.h"
#include "platform/secure_random.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {

ConfirmedPasswords::ConfirmedPasswords() {
  platform::SecureRandomBytes(salt_.data(), salt_.size());
}

ConfirmedPasswords::~ConfirmedPasswords() {
  platform::secure_zero(salt_.data(), salt_.size());
  for (Digest& d : digests_) platform::secure_zero(d.data(), d.size());
}

ConfirmedPasswords::Digest ConfirmedPasswords::DigestOf(const std::string& password) const {
  cipher::TSha256Component hash;
  hash.StartHash();
  hash.AddBuffer(salt_.data(), static_cast<std::uint32_t>(salt_.size()));
  hash.AddText(password);
  Digest digest{};
  hash.FinishHash(digest.data());
  return digest;
}

bool ConfirmedPasswords::Contains(const std::string& password) const {
  Digest digest = DigestOf(password);
  const bool found = std::find(digests_.begin(), digests_.end(), digest) != digests_.end();
  platform::secure_zero(digest.data(), digest.size());
  return found;
}

void ConfirmedPasswords::Add(const std::string& password) {
  // Asking first keeps duplicates out, at the price of hashing a new password twice.
  if (!Contains(password)) digests_.push_back(DigestOf(password));
}

}  // namespace quillbox::containers
