// Remembers, for one run, which passwords the user has already typed twice
// before encrypting with them. A password mistyped when something is first
// encrypted locks its owner out for good, so each new password is confirmed
// once; later commands with the same password ask nothing.
//
// Only salted digests are kept (the salt is drawn afresh for each run), so
// this memory holds no copy of any password.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillbox::containers {

class ConfirmedPasswords {
 public:
  ConfirmedPasswords();
  ~ConfirmedPasswords();
  ConfirmedPasswords(const ConfirmedPasswords&) = delete;
  ConfirmedPasswords& operator=(const ConfirmedPasswords&) = delete;

  bool Contains(const std::string& password) const;
  void Add(const std::string& password);

 private:
  using Digest = std::array<std::uint8_t, 32>;
  Digest DigestOf(const std::string& password) const;

  std::array<std::uint8_t, 32> salt_{};
  std::vector<Digest> digests_;
};

}  // namespace quillbox::containers
