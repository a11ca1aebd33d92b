// What the locked window checks a typed password against: a salted
// PBKDF2-HMAC-SHA-256 of the password that was in the field when the window
// locked, never the password itself. The salt is fresh for every lock, so the
// verifier says nothing about any container's key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillbox::app {

class LockVerifier {
 public:
  // Enough iterations to make guessing slow, few enough that unlocking is
  // instant.
  static constexpr std::uint32_t kIterations = 50000;

  LockVerifier() = default;
  LockVerifier(const LockVerifier&) = delete;
  LockVerifier& operator=(const LockVerifier&) = delete;
  ~LockVerifier() { Clear(); }

  // Derives the verifier of `password` under a new random salt.
  void Set(const std::string& password);
  // Whether `password` derives the same verifier; compared in constant time.
  // False when nothing is set.
  bool Matches(const std::string& password) const;
  // Wipes the salt and the verifier.
  void Clear();

 private:
  std::vector<std::uint8_t> Derive(const std::string& password) const;

  std::vector<std::uint8_t> salt_;
  std::vector<std::uint8_t> verifier_;
};

}  // namespace quillbox::app
