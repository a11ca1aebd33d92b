/*
 * Implements SHA-256's own steps for the block-hash base: the initial state, block compression,
 * padding and digest output. Whole blocks go through the selected compression function, which
 * updates the chaining value in place. Midstates let a caller resume after a block it has already
 * hashed.
 */
#include "hash/sha2_256.h"

#include <algorithm>
#include <iterator>

#include "platform/secure_zero.h"
#include "platform/sha_message.h"

namespace quillbox::hash {

namespace {

constexpr std::int32_t kBlockSize = 64;

}  // namespace

TSHA2_256Base::TSHA2_256Base(std::int32_t hashSize)
    : TBlockHash(hashSize, kBlockSize), compress_(platform::SelectSha256Compress()) {}

TSHA2_256Base::~TSHA2_256Base() {
  platform::secure_zero(state_.data(), sizeof(state_));
}

TSHA2_256Midstate TSHA2_256Base::SaveMidstate() const {
  return {state_, processedBytes_};
}

void TSHA2_256Base::RestoreMidstate(const TSHA2_256Midstate& midstate) {
  // Leftover partial input belongs to the replaced message and would otherwise precede the next
  // bytes.
  buffer_.Reset();
  state_ = midstate.words;
  processedBytes_ = midstate.processedBytes;
}

const char* TSHA2_256Base::ImplementationName() const {
  return platform::Sha256ImplementationName(compress_);
}

void TSHA2_256Base::ProcessBlocks(const std::uint8_t* data, std::size_t count) {
  compress_(state_.data(), data, count);
}

void TSHA2_256Base::AppendPadding() {
  std::uint8_t pad[platform::kShaMaxPadding];
  // The padding is built from the message's byte count before Absorb starts feeding it.
  Absorb(pad, platform::ShaPadding(processedBytes_, pad));
}

TSHA2_256::TSHA2_256() : TSHA2_256Base(32) {}

void TSHA2_256::Initialize() {
  std::copy(std::begin(platform::kSha256InitialHash), std::end(platform::kSha256InitialHash),
            state_.begin());
  SelectCompression();
  TBlockHash::Initialize();
}

std::shared_ptr<IHash> TSHA2_256::Clone() const {
  return std::shared_ptr<TSHA2_256>(new TSHA2_256(*this));
}

std::vector<std::uint8_t> TSHA2_256::ResultBytes() {
  std::vector<std::uint8_t> digest(32);
  // State words are in host order; 0x6A09E667 must come out as 6A 09 E6 67.
  CopyBigEndian32(state_.data(), 0, digest.data(), 0, 32);
  return digest;
}

std::shared_ptr<IHash> NewSHA2_256() {
  return std::make_shared<TSHA2_256>();
}

}  // namespace quillbox::hash
