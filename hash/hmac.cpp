/*
 * Computes HMAC by running two passes through one shared hash object: the inner padded key and the
 * message, then the outer padded key and the inner digest. Initialize rebuilds the pads only after
 * a key change, and Final leaves the object ready for another message. For SHA-256 the pads are
 * also kept as midstates, which replace feeding the pad blocks again. Using the shared hash
 * elsewhere in mid-message would disturb the result.
 */
#include "hash/hmac.h"

#include <algorithm>

#include "hash/hash_exceptions.h"
#include "platform/wiped.h"

namespace quillbox::hash {

namespace {

constexpr std::uint8_t kInnerPadByte = 0x36;
constexpr std::uint8_t kOuterPadByte = 0x5C;

std::shared_ptr<IHash> RequireHash(std::shared_ptr<IHash> hash) {
  if (!hash) throw EArgumentNilHashException("\"IHash\" instance is uninitialized");
  return hash;
}

}  // namespace

// The base starts with zero lengths because the real ones can be read only once RequireHash has
// accepted the pointer.
THMAC::THMAC(std::shared_ptr<IHash> hash, const std::vector<std::uint8_t>& key)
    : THash(0, 0),
      hash_(RequireHash(std::move(hash))),
      sha256_(dynamic_cast<TSHA2_256*>(hash_.get())),
      key_(key) {
  SetDigestLength(hash_->DigestLength());
  SetBlockLength(hash_->BlockLength());
  outerPad_.resize(static_cast<std::size_t>(std::max(BlockLength(), 0)));
  innerPad_.resize(outerPad_.size());
}

// The SHA-256 pointer is looked up again from the clone; copying it would leave this object
// driving the source's hash.
THMAC::THMAC(const THMAC& other, std::shared_ptr<IHash> hashClone)
    : THash(other),
      hash_(std::move(hashClone)),
      sha256_(dynamic_cast<TSHA2_256*>(hash_.get())),
      outerPad_(other.outerPad_),
      innerPad_(other.innerPad_),
      sha256Pads_(other.sha256Pads_),
      key_(other.key_),
      padsCurrent_(other.padsCurrent_) {}

THMAC::~THMAC() {
  platform::secure_zero(key_);
  WipePads();
}

void THMAC::WipePads() {
  platform::secure_zero(outerPad_);
  platform::secure_zero(innerPad_);
  platform::secure_zero(&sha256Pads_, sizeof(sha256Pads_));
}

std::string THMAC::Name() const {
  return "THMAC(" + hash_->Name() + ")";
}

void THMAC::UpdatePads() {
  // A key longer than a block is replaced by its digest; shorter keys act as
  // zero-extended to the block size (RFC 2104, section 2).
  const std::size_t blockLength = innerPad_.size();
  // This working copy leaves key_ unchanged, so Key still returns a long key in full.
  const platform::WipedBytes key(key_.size() > blockLength ? hash_->DigestBytes(key_)->Bytes()
                                                           : key_);
  std::fill(innerPad_.begin(), innerPad_.end(), kInnerPadByte);
  std::fill(outerPad_.begin(), outerPad_.end(), kOuterPadByte);
  for (std::size_t i = 0; i < key.value.size() && i < blockLength; ++i) {
    // A key byte 0x0B gives 0x3D here and 0x57 in the outer pad; positions past the key keep the
    // plain pad bytes.
    innerPad_[i] ^= key.value[i];
    outerPad_[i] ^= key.value[i];
  }
  if (sha256_ != nullptr) {
    sha256_->Initialize();
    sha256_->UpdateBytes(innerPad_);
    // The pad is exactly one block, so nothing is buffered and the midstate is complete.
    sha256Pads_.inner = sha256_->SaveMidstate();
    sha256_->Initialize();
    sha256_->UpdateBytes(outerPad_);
    sha256Pads_.outer = sha256_->SaveMidstate();
  }
  padsCurrent_ = true;
}

void THMAC::Initialize() {
  // This must precede the hash's Initialize, since rebuilding the pads runs other data through the
  // same hash.
  if (!padsCurrent_) UpdatePads();
  hash_->Initialize();
  if (sha256_ != nullptr) {
    sha256_->RestoreMidstate(sha256Pads_.inner);
    return;
  }
  hash_->UpdateBytes(innerPad_);
}

void THMAC::UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index,
                        std::int32_t length) {
  hash_->UpdateBytes(data, index, length);
}

std::shared_ptr<IHashResult> THMAC::Final() {
  const auto innerDigest = hash_->Final();
  if (sha256_ != nullptr) {
    // Final has already reinitialized the hash, so the outer pass can start from its midstate at
    // once.
    sha256_->RestoreMidstate(sha256Pads_.outer);
  } else {
    hash_->UpdateBytes(outerPad_);
  }
  hash_->UpdateBytes(innerDigest->Bytes());
  auto result = hash_->Final();
  Initialize();
  return result;
}

std::shared_ptr<IHash> THMAC::Clone() const {
  return std::shared_ptr<THMAC>(new THMAC(*this, hash_->Clone()));
}

void THMAC::ClearKey() {
  platform::secure_zero(key_);
  padsCurrent_ = false;
}

void THMAC::SetKey(const std::vector<std::uint8_t>& key) {
  platform::secure_zero(key_);
  // The old pads stay until the next Initialize, so a message in progress still finishes under the
  // old key.
  key_ = key;
  padsCurrent_ = false;
}

const THMACSha256Pads* THMAC::Sha256Pads() const {
  return sha256_ != nullptr && padsCurrent_ ? &sha256Pads_ : nullptr;
}

std::shared_ptr<IHMAC> NewHMAC(std::shared_ptr<IHash> hash, const std::vector<std::uint8_t>& key) {
  // A null hash fails this cast and is then rejected by the THMAC constructor.
  if (auto hmac = std::dynamic_pointer_cast<IHMAC>(hash)) return hmac;
  return std::make_shared<THMAC>(std::move(hash), key);
}

}  // namespace quillbox::hash
