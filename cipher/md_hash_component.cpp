/*
 * Turns a message of any length into a digest by feeding 64-byte blocks to the compression
 * function that the Variant supplies. StartHash loads the initial chaining words, AddBuffer passes
 * bytes on to Absorb, and FinishHash sends the padding down the same path before it writes the
 * words out. Finishing wipes the state, so each message needs its own StartHash.
 */
#include "cipher/md_hash_component.h"

#include <algorithm>
#include <cstring>

#include "platform/secure_zero.h"
#include "platform/sha_message.h"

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
  // Wiping first drops an unfinished message and leaves the chaining words beyond stateWords at
  // zero.
  WipeState();
  compress_ = variant_.selectCompress();
  std::memcpy(chainingState_, variant_.initialState, variant_.stateWords * 4);
  initialized_ = true;
}

void TMdHashComponent::AddBuffer(const void* buffer, std::uint32_t size) {
  if (!initialized_) throw EHashComponent(kHashNotInitialized);
  Absorb(static_cast<const std::uint8_t*>(buffer), size);
}

void TMdHashComponent::FinishHash(void* digest) {
  if (!initialized_) throw EHashComponent(kHashNotInitialized);
  std::uint8_t pad[platform::kShaMaxPadding];
  // ShaPadding sees the length of the message alone, because it runs before Absorb adds the
  // padding to byteCount_.
  Absorb(pad, platform::ShaPadding(byteCount_, pad));

  auto* out = static_cast<std::uint8_t*>(digest);
  for (std::size_t i = 0; i < variant_.stateWords; ++i) {
    StoreBigEndian32(out + 4 * i, chainingState_[i]);
  }
  WipeState();
}

// With 60 bytes waiting, 100 new ones split into 4 that complete the buffer, 64 compressed
// directly and 32 kept for the next call.
void TMdHashComponent::Absorb(const std::uint8_t* in, std::size_t size) {
  byteCount_ += size;
  std::size_t remaining = size;
  if (blockFill_ > 0) {
    const std::size_t take = std::min(remaining, kBlockSize - blockFill_);
    std::memcpy(blockBuffer_ + blockFill_, in, take);
    blockFill_ += take;
    in += take;
    remaining -= take;
    // Returning here preserves blockFill_, which the last line of the method would otherwise set
    // to 0.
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

void TMdHashComponent::WipeState() {
  platform::secure_zero(chainingState_, sizeof chainingState_);
  platform::secure_zero(blockBuffer_, sizeof blockBuffer_);
  byteCount_ = 0;
  blockFill_ = 0;
  initialized_ = false;
}

const char* TMdHashComponent::ImplementationName() const {
  // WipeState leaves compress_ set, so a finished hash still names the function it last used.
  return variant_.implementationName(compress_ ? compress_ : variant_.selectCompress());
}

bool TMdHashComponent::CheckFipsExamples(TMdHashComponent& hash) {
  const std::size_t size = hash.variant_.stateWords * 4;
  std::uint8_t digest[32];
  hash.StartHash();
  hash.AddText("abc");
  hash.FinishHash(digest);
  bool passed = std::memcmp(digest, hash.variant_.abcDigest, size) == 0;
  hash.StartHash();
  hash.AddText("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
  hash.FinishHash(digest);
  passed = std::memcmp(digest, hash.variant_.message448Digest, size) == 0 && passed;
  return passed;
}

void TMdHashComponent::CompressBufferedBlock() {
  compress_(chainingState_, blockBuffer_, 1);
  platform::secure_zero(blockBuffer_, sizeof blockBuffer_);
  blockFill_ = 0;
}

}  // namespace quillbox::cipher
