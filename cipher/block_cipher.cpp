#include "cipher/block_cipher.h"

#include <cstring>

#include "platform/secure_zero.h"

namespace quillbox::cipher {
namespace {

constexpr std::size_t kB = TBlockCipher128::kBlockBytes;

void Xor16(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out) {
  for (std::size_t i = 0; i < kB; ++i) out[i] = a[i] ^ b[i];
}

}  // namespace

void IncrementCounter128(std::uint8_t* counter) {
  for (std::size_t i = kB; i-- > 0;) {
    if (++counter[i] != 0) return;
  }
}

// ---- TBlockCipher: mode dispatch ----

void TBlockCipher::EncipherBuffer(const void* input, void* output, std::uint32_t size) {
  switch (cipherMode_) {
    case cmCBC:
      return EncipherCBC(input, output, size);
    case cmCFB8bit:
      return EncipherCFB8bit(input, output, size);
    case cmCFBblock:
      return EncipherCFBblock(input, output, size);
    case cmOFB:
      return EncipherOFB(input, output, size);
    case cmCTR:
      return EncipherCTR(input, output, size);
  }
}

void TBlockCipher::DecipherBuffer(const void* input, void* output, std::uint32_t size) {
  switch (cipherMode_) {
    case cmCBC:
      return DecipherCBC(input, output, size);
    case cmCFB8bit:
      return DecipherCFB8bit(input, output, size);
    case cmCFBblock:
      return DecipherCFBblock(input, output, size);
    case cmOFB:
      return DecipherOFB(input, output, size);
    case cmCTR:
      return DecipherCTR(input, output, size);
  }
}

std::string TBlockCipher::EncipherText(const std::string& text) {
  return EncipherTextWith(text, static_cast<BufferOp>(&TBlockCipher::EncipherCFB8bit));
}

std::string TBlockCipher::DecipherText(const std::string& text) {
  return DecipherTextWith(text, static_cast<BufferOp>(&TBlockCipher::DecipherCFB8bit));
}

// ---- TBlockCipher128: keying and chain ----

TBlockCipher128::~TBlockCipher128() {
  platform::secure_fill(InitVector, kB, 0xFF);
  platform::secure_fill(ChainValue, kB, 0xFF);
}

void TBlockCipher128::KeyRaw(const void* key, std::uint32_t sizeBits,
                             const std::uint8_t* initVector) {
  TCipher::KeyRaw(key, sizeBits, initVector);
  ExpandKey(key, sizeBits);
  if (initVector != nullptr) {
    std::memcpy(InitVector, initVector, kB);
  } else {
    std::memset(InitVector, 0, kB);
    EncipherBlock(InitVector, InitVector);
  }
  ResetChain();
}

void TBlockCipher128::WipeKey() {
  platform::secure_fill(InitVector, kB, 0xFF);
  platform::secure_fill(ChainValue, kB, 0xFF);
  TBlockCipher::WipeKey();
}

void TBlockCipher128::ResetChain() {
  CheckInitialized();
  std::memcpy(ChainValue, InitVector, kB);
}

void TBlockCipher128::SetInitVector(const void* value) {
  CheckInitialized();
  std::memcpy(InitVector, value, kB);
  ResetChain();
}

void TBlockCipher128::GetChainValue(void* value) {
  CheckInitialized();
  std::memcpy(value, ChainValue, kB);
}

void TBlockCipher128::CheckInitialized() const {
  if (!Initialized()) throw EBlockCipher(kCipherNotInitialized);
}

// ---- TBlockCipher128: the ten mode operations ----

void TBlockCipher128::RunChained(const void* input, void* output, std::uint32_t size,
                                 BlocksKernel kernel) {
  CheckInitialized();
  const auto* in = static_cast<const std::uint8_t*>(input);
  auto* out = static_cast<std::uint8_t*>(output);
  const std::size_t blocks = size / kB;
  if (blocks > 0) (this->*kernel)(in, out, blocks);
  TailFromChain(in + blocks * kB, out + blocks * kB, size % kB);
}

void TBlockCipher128::TailFromChain(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  if (size == 0) return;
  EncipherBlock(ChainValue, ChainValue);
  for (std::size_t j = 0; j < size; ++j) out[j] = in[j] ^ ChainValue[j];
}

void TBlockCipher128::EncipherCBC(const void* input, void* output, std::uint32_t size) {
  RunChained(input, output, size, &TBlockCipher128::EncipherCBCBlocks);
}

void TBlockCipher128::DecipherCBC(const void* input, void* output, std::uint32_t size) {
  RunChained(input, output, size, &TBlockCipher128::DecipherCBCBlocks);
}

void TBlockCipher128::EncipherCFBblock(const void* input, void* output, std::uint32_t size) {
  RunChained(input, output, size, &TBlockCipher128::EncipherCFBBlocks);
}

void TBlockCipher128::DecipherCFBblock(const void* input, void* output, std::uint32_t size) {
  RunChained(input, output, size, &TBlockCipher128::DecipherCFBBlocks);
}

void TBlockCipher128::EncipherOFB(const void* input, void* output, std::uint32_t size) {
  RunChained(input, output, size, &TBlockCipher128::OFBBlocks);
}

void TBlockCipher128::DecipherOFB(const void* input, void* output, std::uint32_t size) {
  RunChained(input, output, size, &TBlockCipher128::OFBBlocks);
}

void TBlockCipher128::EncipherCTR(const void* input, void* output, std::uint32_t size) {
  CheckInitialized();
  const auto* in = static_cast<const std::uint8_t*>(input);
  auto* out = static_cast<std::uint8_t*>(output);
  const std::size_t blocks = size / kB;
  if (blocks > 0) CTRBlocks(in, out, blocks);
  const std::size_t tail = size % kB;
  if (tail == 0) return;
  // The partial block takes one whole counter value.
  std::uint8_t keystream[kB];
  EncipherBlock(ChainValue, keystream);
  IncrementCounter128(ChainValue);
  for (std::size_t j = 0; j < tail; ++j) out[blocks * kB + j] = in[blocks * kB + j] ^ keystream[j];
  platform::secure_zero(keystream, kB);
}

void TBlockCipher128::DecipherCTR(const void* input, void* output, std::uint32_t size) {
  EncipherCTR(input, output, size);
}

void TBlockCipher128::EncipherCFB8bit(const void* input, void* output, std::uint32_t size) {
  CheckInitialized();
  EncipherCFB8Bytes(static_cast<const std::uint8_t*>(input), static_cast<std::uint8_t*>(output),
                    size);
}

void TBlockCipher128::DecipherCFB8bit(const void* input, void* output, std::uint32_t size) {
  CheckInitialized();
  DecipherCFB8Bytes(static_cast<const std::uint8_t*>(input), static_cast<std::uint8_t*>(output),
                    size);
}

// ---- TBlockCipher128: whole-block kernels on the single-block operations ----

void TBlockCipher128::EncipherCBCBlocks(const std::uint8_t* in, std::uint8_t* out,
                                        std::size_t blocks) {
  for (std::size_t b = 0; b < blocks; ++b, in += kB, out += kB) {
    Xor16(in, ChainValue, ChainValue);
    EncipherBlock(ChainValue, ChainValue);
    std::memcpy(out, ChainValue, kB);
  }
}

void TBlockCipher128::DecipherCBCBlocks(const std::uint8_t* in, std::uint8_t* out,
                                        std::size_t blocks) {
  std::uint8_t cipher[kB];
  for (std::size_t b = 0; b < blocks; ++b, in += kB, out += kB) {
    std::memcpy(cipher, in, kB);
    DecipherBlock(cipher, out);
    Xor16(out, ChainValue, out);
    std::memcpy(ChainValue, cipher, kB);
  }
}

void TBlockCipher128::EncipherCFBBlocks(const std::uint8_t* in, std::uint8_t* out,
                                        std::size_t blocks) {
  for (std::size_t b = 0; b < blocks; ++b, in += kB, out += kB) {
    EncipherBlock(ChainValue, ChainValue);
    Xor16(in, ChainValue, ChainValue);
    std::memcpy(out, ChainValue, kB);
  }
}

void TBlockCipher128::DecipherCFBBlocks(const std::uint8_t* in, std::uint8_t* out,
                                        std::size_t blocks) {
  std::uint8_t keystream[kB];
  for (std::size_t b = 0; b < blocks; ++b, in += kB, out += kB) {
    EncipherBlock(ChainValue, keystream);
    std::memcpy(ChainValue, in, kB);
    Xor16(ChainValue, keystream, out);
  }
  platform::secure_zero(keystream, kB);
}

void TBlockCipher128::OFBBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
  for (std::size_t b = 0; b < blocks; ++b, in += kB, out += kB) {
    EncipherBlock(ChainValue, ChainValue);
    Xor16(in, ChainValue, out);
  }
}

void TBlockCipher128::CTRBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
  std::uint8_t keystream[kB];
  for (std::size_t b = 0; b < blocks; ++b, in += kB, out += kB) {
    EncipherBlock(ChainValue, keystream);
    IncrementCounter128(ChainValue);
    Xor16(in, keystream, out);
  }
  platform::secure_zero(keystream, kB);
}

void TBlockCipher128::EncipherCFB8Bytes(const std::uint8_t* in, std::uint8_t* out,
                                        std::size_t size) {
  std::uint8_t keystream[kB];
  for (std::size_t i = 0; i < size; ++i) {
    EncipherBlock(ChainValue, keystream);
    const std::uint8_t c = in[i] ^ keystream[0];
    std::memmove(ChainValue, ChainValue + 1, kB - 1);
    ChainValue[kB - 1] = c;
    out[i] = c;
  }
  platform::secure_zero(keystream, kB);
}

void TBlockCipher128::DecipherCFB8Bytes(const std::uint8_t* in, std::uint8_t* out,
                                        std::size_t size) {
  std::uint8_t keystream[kB];
  for (std::size_t i = 0; i < size; ++i) {
    EncipherBlock(ChainValue, keystream);
    const std::uint8_t c = in[i];
    std::memmove(ChainValue, ChainValue + 1, kB - 1);
    ChainValue[kB - 1] = c;
    out[i] = c ^ keystream[0];
  }
  platform::secure_zero(keystream, kB);
}

}  // namespace quillbox::cipher
