// SHA-256 (FIPS 180-4) as a hash component: 32-byte digests.
#pragma once

#include <cstdint>
#include <string>

#include "cipher/md_hash_component.h"

namespace quillbox::cipher {

class TSha256Component final : public TMdHashComponent {
 public:
  TSha256Component();

  static std::int32_t Id() { return 28; }
  static std::string Algorithm() { return "SHA256"; }
  static std::int32_t HashSize() { return 256; }
  // Hashes the FIPS 180 examples "abc" and the 448-bit message and compares
  // all digest bytes with the published values.
  static bool KnownAnswerTest();
  std::int32_t GetId() const override { return Id(); }
  std::string GetAlgorithm() const override { return Algorithm(); }
  std::int32_t GetHashSize() const override { return HashSize(); }

  static const THashClass& Class();
};

}  // namespace quillbox::cipher
