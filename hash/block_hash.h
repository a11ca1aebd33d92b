// TBlockHash: the buffering shared by hashes that compress fixed-size blocks.
// Whole blocks are compressed straight from the caller's array; only the head
// and tail of an update that do not fill a block pass through the buffer.
#pragma once

#include "hash/hash.h"
#include "hash/hash_buffer.h"

namespace quillbox::hash {

class TBlockHash : public THash, public IBlockHash {
 public:
  ~TBlockHash() override = default;

  // Empties the buffer and the processed byte count; algorithms restore their
  // start state before calling it.
  void Initialize() override;
  using THash::UpdateBytes;
  void UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index,
                   std::int32_t length) override;
  // Pads, extracts the digest and initializes again.
  std::shared_ptr<IHashResult> Final() override;

 protected:
  // A buffer length of -1 stands for the block size.
  TBlockHash(std::int32_t hashSize, std::int32_t blockSize, std::int32_t bufferLength = -1);
  TBlockHash(const TBlockHash&) = default;

  // Feeds the message's padding; afterwards the input ends on a block boundary.
  virtual void AppendPadding() = 0;
  // Compresses `count` consecutive blocks of buffer length at `data`.
  virtual void ProcessBlocks(const std::uint8_t* data, std::size_t count) = 0;
  // The digest bytes of the current state.
  virtual std::vector<std::uint8_t> ResultBytes() = 0;

  // The buffering behind UpdateBytes, on raw memory.
  void Absorb(const std::uint8_t* data, std::size_t length);

  THashBuffer buffer_;
  // Bytes fed since Initialize, padding included once Final starts.
  std::uint64_t processedBytes_ = 0;
};

}  // namespace quillbox::hash
