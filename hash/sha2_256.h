// SHA-256 (FIPS 180-4) on the block-hash framework. The compression function
// is chosen once per message, at Initialize, among the implementations the
// processor allows (see platform/sha_compress.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "hash/block_hash.h"
#include "platform/sha_compress.h"

namespace quillbox::hash {

// The SHA-256 chaining value at a block boundary together with the byte count
// it stands for: what HMAC keeps after its padded-key block.
struct TSHA2_256Midstate {
  std::array<std::uint32_t, 8> words{};
  std::uint64_t processedBytes = 0;
};

class TSHA2_256Base : public TBlockHash {
 public:
  ~TSHA2_256Base() override;

  // The current chaining value. Meaningful only at a block boundary (nothing
  // buffered), e.g. right after whole blocks were fed following Initialize.
  TSHA2_256Midstate SaveMidstate() const;
  // Continues the current message from `midstate`: the buffer is emptied and
  // the chaining value and byte count are replaced. Call after Initialize, so
  // that the compression function has been chosen.
  void RestoreMidstate(const TSHA2_256Midstate& midstate);

  // "sha-ni" or "portable": the compression function this message uses.
  const char* ImplementationName() const;

 protected:
  explicit TSHA2_256Base(std::int32_t hashSize);
  TSHA2_256Base(const TSHA2_256Base&) = default;

  void AppendPadding() override;
  void ProcessBlocks(const std::uint8_t* data, std::size_t count) override;
  void SelectCompression() { compress_ = platform::SelectSha256Compress(); }

  // H0..H7 as host-order words.
  std::array<std::uint32_t, 8> state_{};
  platform::Sha256CompressFn compress_;
};

class TSHA2_256 final : public TSHA2_256Base {
 public:
  TSHA2_256();

  // FIPS 180-4 initial hash value, a new choice of compression, empty buffer.
  void Initialize() override;
  // Same state, buffer, byte count and BufferSize; shares nothing.
  std::shared_ptr<IHash> Clone() const override;

 protected:
  std::vector<std::uint8_t> ResultBytes() override;

 private:
  TSHA2_256(const TSHA2_256&) = default;
};

// A new SHA-256 object; call Initialize (or a Digest operation) before use.
std::shared_ptr<IHash> NewSHA2_256();

}  // namespace quillbox::hash
