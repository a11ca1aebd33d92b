#include "cipher/md_hash_component.h"

#include <algorithm>
#include <cstring>

#include "platform/secure_zero.h"

namespace quillbox::cipher {
namespace {

void StoreBigEndian32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

TMdHashComponent::~TMdHashComponent() {
  WipeState();
}

void TMdHashComponent::StartHash() {
  WipeState();
  compress_ = variant_.selectCompress();
  std::memcpy(chainingState_, variant_.initialState, variant_.stateWords * 4);
  initialized_ = true;
}

void TMdHashComponent::AddBuffer(const void* buffer, std::uint32_t size) {
  if (!initialized_) throw EHashComponent(kHashNotInitialized);
  bitCount_ += std::uint64_t{size} * 8;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::size_t remaining = size;

  if (blockFill_ > 0) {
    const std::size_t take = std::min(remaining, kBlockSize - blockFill_);
    std::memcpy(blockBuffer_ + blockFill_, in, take);
    blockFill_ += take;
    in += take;
    remaining -= take;
    if (blockFill_ < kBlockSize) return;
    CompressBufferedBlock();
  }
  // Whole blocks are compressed straight from the caller's memory, so no copy
  // of them is left behind here.
  const std::size_t blocks = remaining / kBlockSize;
  if (blocks > 0) compress_(chainingState_, in, blocks);
  in += blocks * kBlockSize;
  remaining -= blocks * kBlockSize;
  if (remaining > 0) std::memcpy(blockBuffer_, in, remaining);
  blockFill_ = remaining;
}

void TMdHashComponent::FinishHash(void* digest) {
  if (!initialized_) throw EHashComponent(kHashNotInitialized);
  blockBuffer_[blockFill_] = 0x80;
  // No room for the 8-byte length behind the marker: pad out this block.
  if (blockFill_ >= kBlockSize - 8) CompressBufferedBlock();
  StoreBigEndian32(blockBuffer_ + 56, static_cast<std::uint32_t>(bitCount_ >> 32));
  StoreBigEndian32(blockBuffer_ + 60, static_cast<std::uint32_t>(bitCount_));
  CompressBufferedBlock();

  auto* out = static_cast<std::uint8_t*>(digest);
  for (std::size_t i = 0; i < variant_.stateWords; ++i) {
    StoreBigEndian32(out + 4 * i, chainingState_[i]);
  }
  WipeState();
}

void TMdHashComponent::WipeState() {
  platform::secure_zero(chainingState_, sizeof chainingState_);
  platform::secure_zero(blockBuffer_, sizeof blockBuffer_);
  bitCount_ = 0;
  blockFill_ = 0;
  initialized_ = false;
}

const char* TMdHashComponent::ImplementationName() const {
  return variant_.implementationName(compress_ ? compress_ : variant_.selectCompress());
}

bool TMdHashComponent::CheckFipsExamples(TMdHashComponent& hash, const std::uint8_t* abcDigest,
                                         const std::uint8_t* message448Digest) {
  const std::size_t size = hash.variant_.stateWords * 4;
  std::uint8_t digest[32];
  hash.StartHash();
  hash.AddText("abc");
  hash.FinishHash(digest);
  bool passed = std::memcmp(digest, abcDigest, size) == 0;
  hash.StartHash();
  hash.AddText("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
  hash.FinishHash(digest);
  passed = std::memcmp(digest, message448Digest, size) == 0 && passed;
  return passed;
}

void TMdHashComponent::CompressBufferedBlock() {
  compress_(chainingState_, blockBuffer_, 1);
  platform::secure_zero(blockBuffer_, sizeof blockBuffer_);
  blockFill_ = 0;
}

}  // namespace quillbox::cipher
