// Block ciphers: the chaining mode and its dispatch (TBlockCipher), and the
// five modes for 128-bit blocks with their treatment of a final partial block
// (TBlockCipher128). A concrete cipher supplies ExpandKey, EncipherBlock and
// DecipherBlock, and may run the whole-block kernels with bulk code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/block_modes.h"
#include "cipher/cipher.h"

namespace quillbox::cipher {

// Stored in one byte; the ordinals are fixed.
enum TCipherMode : std::uint8_t {
  cmCBC = 0,
  cmCFB8bit = 1,
  cmCFBblock = 2,
  cmOFB = 3,
  cmCTR = 4,
};

// A block cipher used before keying; carries only its message.
class EBlockCipher : public ECipher {
 public:
  using ECipher::ECipher;
};

inline constexpr const char* kCipherNotInitialized = "Cipher not initialized";

class TBlockCipher : public TCipher {
 public:
  static std::int32_t BlockSize() { return -1; }  // bits
  virtual std::int32_t GetBlockSize() const { return BlockSize(); }

  // The mode of EncipherBuffer / DecipherBuffer; cmCBC in a new instance.
  // Changing it takes effect at the next call and keeps the chaining value.
  TCipherMode CipherMode() const { return cipherMode_; }
  void SetCipherMode(TCipherMode mode) { cipherMode_ = mode; }

  void EncipherBuffer(const void* input, void* output, std::uint32_t size) override;
  void DecipherBuffer(const void* input, void* output, std::uint32_t size) override;
  // Always CFB 8-bit, whatever CipherMode is; they continue the current chain.
  std::string EncipherText(const std::string& text) override;
  std::string DecipherText(const std::string& text) override;

  virtual void SetInitVector(const void* /*value*/) {}
  virtual void GetChainValue(void* /*value*/) {}
  // One block, no chaining; `input` may equal `output`.
  virtual void EncipherBlock(const void* /*input*/, void* /*output*/) {}
  virtual void DecipherBlock(const void* /*input*/, void* /*output*/) {}

  // The mode operations: `size` bytes, `input` may equal `output`.
  virtual void EncipherCBC(const void*, void*, std::uint32_t) {}
  virtual void DecipherCBC(const void*, void*, std::uint32_t) {}
  virtual void EncipherCFB8bit(const void*, void*, std::uint32_t) {}
  virtual void DecipherCFB8bit(const void*, void*, std::uint32_t) {}
  virtual void EncipherCFBblock(const void*, void*, std::uint32_t) {}
  virtual void DecipherCFBblock(const void*, void*, std::uint32_t) {}
  virtual void EncipherOFB(const void*, void*, std::uint32_t) {}
  virtual void DecipherOFB(const void*, void*, std::uint32_t) {}
  virtual void EncipherCTR(const void*, void*, std::uint32_t) {}
  virtual void DecipherCTR(const void*, void*, std::uint32_t) {}

 protected:
  // The algorithm's key schedule, run by KeyRaw after the size check.
  virtual void ExpandKey(const void* /*key*/, std::uint32_t /*sizeBits*/) {}

 private:
  TCipherMode cipherMode_ = cmCBC;
};

// The modes for 16-byte blocks. With n = 16f + r bytes, the f whole blocks
// follow NIST SP 800-38A (CTR counting over all 128 bits, big-endian). For
// r > 0 in CBC, CFB-block and OFB, in both directions: CV := E(CV), and the r
// tail bytes are XORed with the first r bytes of CV. CTR uses one more counter
// block for the tail. So output is always exactly as long as input, and a call
// whose size is not a multiple of 16 leaves CV at E(CV) (next counter in CTR):
// a following call continues from there, not from the last ciphertext.
//
// Every operation below raises EBlockCipher "Cipher not initialized" and
// changes nothing when the cipher is not keyed.
class TBlockCipher128 : public TBlockCipher {
 public:
  static constexpr std::size_t kBlockBytes = 16;

  ~TBlockCipher128() override;

  static std::int32_t BlockSize() { return 128; }
  std::int32_t GetBlockSize() const override { return BlockSize(); }

  // Keys the cipher; without `initVector` the vector is E(0^128) under the new
  // key. The chain then starts at the vector.
  void KeyRaw(const void* key, std::uint32_t sizeBits, const std::uint8_t* initVector) override;
  // InitVector and ChainValue become 16 bytes 0xFF; not keyed afterwards.
  void WipeKey() override;
  // ChainValue := InitVector.
  void ResetChain() override;
  // InitVector := the 16 bytes at `value`, then ResetChain.
  void SetInitVector(const void* value) override;
  // The 16 bytes of the current chaining value (not the vector).
  void GetChainValue(void* value) override;

  void EncipherCBC(const void* input, void* output, std::uint32_t size) override;
  void DecipherCBC(const void* input, void* output, std::uint32_t size) override;
  void EncipherCFB8bit(const void* input, void* output, std::uint32_t size) override;
  void DecipherCFB8bit(const void* input, void* output, std::uint32_t size) override;
  void EncipherCFBblock(const void* input, void* output, std::uint32_t size) override;
  void DecipherCFBblock(const void* input, void* output, std::uint32_t size) override;
  void EncipherOFB(const void* input, void* output, std::uint32_t size) override;
  void DecipherOFB(const void* input, void* output, std::uint32_t size) override;
  void EncipherCTR(const void* input, void* output, std::uint32_t size) override;
  void DecipherCTR(const void* input, void* output, std::uint32_t size) override;

 protected:
  // Runs one whole-block kernel (cipher/block_modes.h): `count` blocks (CFB
  // 8-bit: bytes) from `in` to `out`, which may be the same, moving ChainValue
  // on exactly as the mode says. Called only when keyed. This one runs the
  // modes on EncipherBlock / DecipherBlock one block at a time; a cipher with
  // bulk code runs the same modes on its own.
  virtual void RunKernel(modes::Kernel kernel, const std::uint8_t* in, std::uint8_t* out,
                         std::size_t count);

  void CheckInitialized() const;

  std::uint8_t InitVector[kBlockBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::uint8_t ChainValue[kBlockBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

 private:
  // Whole blocks through `kernel`, then the partial-block rule.
  void RunMode(const void* input, void* output, std::uint32_t size, modes::Kernel kernel);
  // The partial-block rule: CV := E(CV) (CTR: the next counter value is
  // encrypted and CV counts on), then the tail is XORed with the result.
  void FinishPartialBlock(modes::Kernel kernel, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t size);
};

// The 128-bit big-endian counter step of CTR, modulo 2^128.
void IncrementCounter128(std::uint8_t* counter);

}  // namespace quillbox::cipher
