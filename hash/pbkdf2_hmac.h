// PBKDF2 (RFC 8018, section 5.2) with HMAC over a given hash as its
// pseudorandom function. One object serves one derivation; there is no restart.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hash/hmac.h"
#include "hash/kdf.h"

namespace quillbox::hash {

class IPBKDF2_HMAC : public virtual IKDF {};

class TPBKDF2_HMAC final : public TKDF, public IPBKDF2_HMAC {
 public:
  // Validates (null hash, then 0 iterations), copies password and salt and
  // builds the HMAC with the password as key. The hash object stays shared.
  TPBKDF2_HMAC(std::shared_ptr<IHash> hash, const std::vector<std::uint8_t>& password,
               const std::vector<std::uint8_t>& salt, std::uint32_t iterations);
  ~TPBKDF2_HMAC() override;
  TPBKDF2_HMAC(const TPBKDF2_HMAC&) = delete;
  TPBKDF2_HMAC& operator=(const TPBKDF2_HMAC&) = delete;

  // Zeroes the password and salt copies (lengths kept) and drops the derived
  // bytes not yet handed out.
  void Clear() override;
  // The next `count` bytes of T_1 || T_2 || ...
  std::vector<std::uint8_t> DeriveBytes(std::int32_t count) override;

 private:
  // Writes T_i for i = the block index into `t` (block size bytes) and moves
  // the block index on.
  void NextBlock(std::uint8_t* t);

  std::shared_ptr<IHash> hash_;
  std::shared_ptr<IHMAC> hmac_;
  // hmac_ when it is a THMAC; its SHA-256 pad states enable the fast iteration.
  THMAC* thmac_;
  std::vector<std::uint8_t> password_;
  std::vector<std::uint8_t> salt_;
  // Derived bytes not yet handed out: buffer_[startIndex_] up to buffer_[endIndex_ - 1].
  std::vector<std::uint8_t> buffer_;
  std::uint32_t iterations_;
  std::uint32_t blockIndex_ = 1;
  std::int32_t blockSize_ = 0;
  std::int32_t startIndex_ = 0;
  std::int32_t endIndex_ = 0;
};

std::shared_ptr<IPBKDF2_HMAC> NewPBKDF2_HMAC(std::shared_ptr<IHash> hash,
                                             const std::vector<std::uint8_t>& password,
                                             const std::vector<std::uint8_t>& salt,
                                             std::uint32_t iterations);

}  // namespace quillbox::hash
