// Bytes held sealed in memory while no one may read them (the window's text
// while it is locked): enciphered under a random key (AES-256 in CTR mode),
// and that key kept only wrapped under each password that may open them.
// Wrapping XORs the key with the first half of a PBKDF2-HMAC-SHA-256 of the
// password under a salt of its own; the second half is kept to tell the
// right password (compared in constant time), so a wrong one never decodes
// anything. Nothing else of a password is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbox::containers {

class SealedBytes {
 public:
  SealedBytes() = default;
  SealedBytes(const SealedBytes&) = delete;
  SealedBytes& operator=(const SealedBytes&) = delete;
  ~SealedBytes() { Clear(); }

  // Seals `plain` so that any one of `passwords` opens it, and wipes `plain`.
  // Whatever was sealed before is dropped.
  void Seal(std::vector<std::uint8_t>& plain, const std::vector<const std::string*>& passwords);
  // The bytes, when `password` is one of the passwords they were sealed for;
  // nothing otherwise. The seal stays until Clear.
  std::optional<std::vector<std::uint8_t>> Open(const std::string& password) const;
  bool Holds() const { return !wraps_.empty(); }
  // Wipes and drops everything held.
  void Clear();

 private:
  struct Wrap {
    std::vector<std::uint8_t> salt, wrappedKey, check;
  };

  std::vector<Wrap> wraps_;
  std::vector<std::uint8_t> initVector_, ciphertext_;
};

}  // namespace quillbox::containers
