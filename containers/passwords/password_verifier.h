// What a typed password is checked against when the password itself must not
// be kept (the window's lock, the open document's password): a salted
// PBKDF2-HMAC-SHA-256 of it. The salt is fresh for every Set, so the verifier
// says nothing about any container's key.
//
// The derivation's first 32 bytes are the check; its next 32 bytes are a key
// that only the password reaches, and guessing it costs what guessing the
// check costs. The verifier holds that key from Set on, so that something can
// be sealed for the password while the password itself is gone (see
// SealedBytes::Seal); whoever seals under it takes it away (DropKey) for as
// long as the seal must stay shut, and gives it back when the seal opens.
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
  static constexpr std::size_t kSaltSize = 16;
  static constexpr std::size_t kCheckSize = 32;
  static constexpr std::size_t kKeySize = 32;

  PasswordVerifier() = default;
  PasswordVerifier(const PasswordVerifier&) = delete;
  PasswordVerifier& operator=(const PasswordVerifier&) = delete;
  ~PasswordVerifier() { Clear(); }

  // Derives the check and the key of `password` under a new random salt.
  void Set(const std::string& password);
  // Whether `password` derives the same check; compared in constant time.
  // False when nothing is set. Derives no key.
  bool Matches(const std::string& password) const;
  // Wipes the salt, the check and the key.
  void Clear();

  bool IsSet() const { return !check_.empty(); }
  bool HoldsKey() const { return !key_.empty(); }
  const std::vector<std::uint8_t>& Key() const { return key_; }
  const std::vector<std::uint8_t>& Salt() const { return salt_; }
  const std::vector<std::uint8_t>& Check() const { return check_; }
  // Wipes the key; the verifier still checks.
  void DropKey();
  // Holds `key` again (and wipes the caller's copy), when it was taken from
  // this verifier as it is now: `salt` is still its salt.
  void TakeBackKey(std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& salt);

  // The check and the key `password` derives under `salt`.
  static void Derive(const std::string& password, const std::vector<std::uint8_t>& salt,
                     std::vector<std::uint8_t>& check, std::vector<std::uint8_t>& key);
  // Whether `password` derives `check` under `salt` (in constant time); on a
  // match, the key that the same derivation gives next goes into `key`. A
  // wrong password costs the check's half of the derivation only.
  static bool DeriveKeyIfMatches(const std::string& password, const std::vector<std::uint8_t>& salt,
                                 const std::vector<std::uint8_t>& check,
                                 std::vector<std::uint8_t>& key);

 private:
  std::vector<std::uint8_t> salt_;
  std::vector<std::uint8_t> check_;
  std::vector<std::uint8_t> key_;
};

}  // namespace quillbox::containers
