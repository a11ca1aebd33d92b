// SHA-1 (FIPS 180-4) as a hash component: 20-byte digests.
#pragma once

#include <cstdint>
#include <string>

#include "cipher/md_hash_component.h"

namespace quillbox::cipher {

class TSha1Component final : public TMdHashComponent {
 public:
  TSha1Component();

  static std::int32_t Id() { return 2; }
  static std::string Algorithm() { return "SHA1"; }
  static std::int32_t HashSize() { return 160; }
  // Hashes the FIPS 180 examples "abc" and the 448-bit message and compares
  // all digest bytes with the published values.
  static bool KnownAnswerTest();
  std::int32_t GetId() const override { return Id(); }
  std::string GetAlgorithm() const override { return Algorithm(); }
  std::int32_t GetHashSize() const override { return HashSize(); }

  static const THashClass& Class();
};

}  // namespace quillbox::cipher
