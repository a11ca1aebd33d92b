// What a typed password is checked against when the password itself must not
// be kept (the window's lock): a salted PBKDF2-HMAC-SHA-256 of it. The salt
// is fresh for every Set, so the verifier says nothing about any container's
// key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillbox::containers {

class PasswordVerifier {
 public:
  // Enough iterations to make guessing slow, few enough that unlocking is
  // instant.
  static constexpr std::uint32_t kIterations = 50000;

  PasswordVerifier() = default;
  PasswordVerifier(const PasswordVerifier&) = delete;
  PasswordVerifier& operator=(const PasswordVerifier&) = delete;
  ~PasswordVerifier() { Clear(); }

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

}  // namespace quillbox::containers
