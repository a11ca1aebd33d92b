#include "hash/sha2_256.h"

#include "platform/secure_zero.h"

namespace quillbox::hash {

namespace {

// FIPS 180-4, section 5.3.3.
constexpr std::array<std::uint32_t, 8> kInitialHash = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr std::int32_t kBlockSize = 64;
constexpr std::int32_t kLengthFieldOffset = 56;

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
  // FIPS 180-4, section 5.1.1: 0x80, zeros up to 8 bytes short of a block
  // boundary, then the message length in bits as a big-endian 64-bit value.
  const std::uint64_t bits = processedBytes_ * 8;
  const std::int32_t position = buffer_.Position();
  const std::int32_t padIndex = position < kLengthFieldOffset
                                    ? kLengthFieldOffset - position
                                    : kBlockSize + kLengthFieldOffset - position;
  std::array<std::uint8_t, kBlockSize + 8> pad{};
  pad[0] = 0x80;
  for (int i = 0; i < 8; ++i) pad[padIndex + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  Absorb(pad.data(), static_cast<std::size_t>(padIndex + 8));
}

TSHA2_256::TSHA2_256() : TSHA2_256Base(32) {}

void TSHA2_256::Initialize() {
  state_ = kInitialHash;
  SelectCompression();
  TBlockHash::Initialize();
}

std::shared_ptr<IHash> TSHA2_256::Clone() const {
  return std::shared_ptr<TSHA2_256>(new TSHA2_256(*this));
}

std::vector<std::uint8_t> TSHA2_256::ResultBytes() {
  std::vector<std::uint8_t> digest(32);
  CopyBigEndian32(state_.data(), 0, digest.data(), 0, 32);
  return digest;
}

std::shared_ptr<IHash> NewSHA2_256() {
  return std::make_shared<TSHA2_256>();
}

}  // namespace quillbox::hash
