// Bytes held sealed in memory while no one may read them (the window's text
// while it is locked): enciphered under a random key (AES-256 in CTR mode),
// and that key kept only wrapped under each password that may open them.
// Wrapping XORs the key with the key half of a PBKDF2-HMAC-SHA-256 of the
// password under a salt of its own; the check half is kept to tell the right
// password (compared in constant time), so a wrong one never decodes
// anything. Nothing else of a password is kept.
//
// A password that is no longer in hand can open the seal too, through its
// verifier's key (see password_verifier.h): the seal's key is wrapped under
// it exactly as under a typed password, and the verifier's key is sealed
// with the bytes, so that whichever password opens the seal gives the
// verifier its key back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbox::containers {

class PasswordVerifier;

class SealedBytes {
 public:
  SealedBytes() = default;
  SealedBytes(const SealedBytes&) = delete;
  SealedBytes& operator=(const SealedBytes&) = delete;
  ~SealedBytes() { Clear(); }

  // Seals `plain` so that any one of `passwords` opens it, and wipes `plain`.
  // When `alsoFor` holds its key, its password opens it too, and the key
  // leaves `alsoFor` (DropKey) until the seal opens. Whatever was sealed
  // before is dropped.
  void Seal(std::vector<std::uint8_t>& plain, const std::vector<const std::string*>& passwords,
            PasswordVerifier* alsoFor = nullptr);
  // The bytes, when `password` is one of the passwords they were sealed for;
  // nothing otherwise. A verifier the seal took its key from gets it back
  // through `giveKeyBack`. The seal stays until Clear.
  std::optional<std::vector<std::uint8_t>> Open(const std::string& password,
                                                PasswordVerifier* giveKeyBack = nullptr) const;
  bool Holds() const { return !wraps_.empty(); }
  // Wipes and drops everything held.
  void Clear();

 private:
  struct Wrap {
    std::vector<std::uint8_t> salt, wrappedKey, check;
  };

  void AddWrap(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& salt,
               const std::vector<std::uint8_t>& kek, const std::vector<std::uint8_t>& check);

  std::vector<Wrap> wraps_;
  std::vector<std::uint8_t> initVector_, ciphertext_;
  // The key taken from a verifier, sealed under the seal's key, and the salt
  // that verifier had then.
  std::vector<std::uint8_t> verifierKeyInitVector_, sealedVerifierKey_, verifierSalt_;
};

}  // namespace quillbox::containers
