// HMAC (RFC 2104) over any IHash. All hashing runs through the one hash
// object given, which stays shared with its other holders (no copy).
#pragma once

#include <memory>
#include <vector>

#include "hash/hash.h"
#include "hash/sha2_256.h"

namespace quillbox::hash {

// A keyed hash. A new key takes effect at the next Initialize.
class IMAC : public virtual IHash {
 public:
  // Overwrites the stored key with zeros, keeping its length.
  virtual void ClearKey() = 0;
  // A copy of the stored key.
  virtual std::vector<std::uint8_t> Key() const = 0;
  // Stores a copy of `key`.
  virtual void SetKey(const std::vector<std::uint8_t>& key) = 0;
};

class IHMAC : public IMAC {};

// The SHA-256 chaining values after the inner and outer padded-key blocks.
struct THMACSha256Pads {
  TSHA2_256Midstate inner;
  TSHA2_256Midstate outer;
};

class THMAC final : public THash, public IHMAC {
 public:
  // `hash` must not be null (EArgumentNilHashException). The object is not
  // initialized: call Initialize or a Digest operation first.
  THMAC(std::shared_ptr<IHash> hash, const std::vector<std::uint8_t>& key);
  ~THMAC() override;

  // "THMAC(" + the hash's name + ")".
  std::string Name() const override;
  // Starts a message: the hash is initialized and fed the inner padded key.
  void Initialize() override;
  using THash::UpdateBytes;
  void UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index,
                   std::int32_t length) override;
  // The HMAC of the message; the object is initialized again afterwards.
  std::shared_ptr<IHashResult> Final() override;
  // A new HMAC over a clone of the hash, with the same key and pads.
  std::shared_ptr<IHash> Clone() const override;

  void ClearKey() override;
  std::vector<std::uint8_t> Key() const override { return key_; }
  void SetKey(const std::vector<std::uint8_t>& key) override;

  // For callers that run the SHA-256 compression themselves (PBKDF2): the
  // padded-key states in use, or nullptr unless the hash is a TSHA2_256 and
  // Initialize has run since the key last changed.
  const THMACSha256Pads* Sha256Pads() const;

 private:
  THMAC(const THMAC& other, std::shared_ptr<IHash> hashClone);

  void UpdatePads();
  void WipePads();

  std::shared_ptr<IHash> hash_;
  // hash_ itself when it is SHA-256: its padded-key blocks are then kept as
  // chaining values and loaded instead of being compressed again.
  TSHA2_256* sha256_;
  std::vector<std::uint8_t> outerPad_;
  std::vector<std::uint8_t> innerPad_;
  THMACSha256Pads sha256Pads_;
  std::vector<std::uint8_t> key_;
  // False after a key change: the next Initialize rebuilds the pads.
  bool padsCurrent_ = false;
};

// `hash` itself when it already is an IHMAC (the key is then ignored),
// otherwise a new THMAC over it.
std::shared_ptr<IHMAC> NewHMAC(std::shared_ptr<IHash> hash, const std::vector<std::uint8_t>& key);

}  // namespace quillbox::hash
