#include "hash/block_hash.h"

#include "hash/hash_result.h"

namespace quillbox::hash {

TBlockHash::TBlockHash(std::int32_t hashSize, std::int32_t blockSize, std::int32_t bufferLength)
    : THash(hashSize, blockSize), buffer_(bufferLength == -1 ? blockSize : bufferLength) {}

void TBlockHash::Initialize() {
  buffer_.Reset();
  processedBytes_ = 0;
}

void TBlockHash::UpdateBytes(const std::vector<std::uint8_t>& data, std::int32_t index,
                             std::int32_t length) {
  CheckRange(data.size(), index, length);
  if (length == 0) return;
  Absorb(data.data() + index, static_cast<std::size_t>(length));
}

void TBlockHash::Absorb(const std::uint8_t* data, std::size_t length) {
  if (!buffer_.IsEmpty()) {
    processedBytes_ += buffer_.Feed(data, length);
    if (!buffer_.IsFull()) return;
    buffer_.Consume();
    ProcessBlocks(buffer_.Data(), 1);
  }
  const auto blockLength = static_cast<std::size_t>(buffer_.Length());
  const std::size_t blocks = length / blockLength;
  if (blocks > 0) {
    ProcessBlocks(data, blocks);
    processedBytes_ += blocks * blockLength;
    data += blocks * blockLength;
    length -= blocks * blockLength;
  }
  processedBytes_ += buffer_.Feed(data, length);
}

std::shared_ptr<IHashResult> TBlockHash::Final() {
  AppendPadding();
  auto result = std::make_shared<THashResult>(ResultBytes());
  Initialize();
  return result;
}

}  // namespace quillbox::hash
