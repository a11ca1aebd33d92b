/*
 * Runs the chaining modes of a 16-byte block cipher on buffers of arbitrary length. A buffer call
 * is dispatched by the current mode to a mode operation, which goes through RunMode: whole blocks
 * to RunKernel, the remaining bytes to FinishPartialBlock. The default RunKernel drives the shared
 * mode templates through an adapter over the virtual EncipherBlock and DecipherBlock. ChainValue
 * is the state these steps share, so consecutive calls continue one chain until a reset copies
 * InitVector back into it. KeyRaw has to come first, since the mode operations throw on a cipher
 * that is not keyed.
 */
#include "cipher/block_cipher.h"

#include <cstring>

#include "platform/secure_zero.h"

namespace quillbox::cipher {
namespace {

constexpr std::size_t kB = TBlockCipher128::kBlockBytes;

}  // namespace

void IncrementCounter128(std::uint8_t* counter) {
  for (std::size_t i = kB; i-- > 0;) {
    // A byte that wraps to zero passes the carry to its left neighbour, so a counter ending in 01
    // FF becomes 02 00, and sixteen bytes of FF wrap to zero.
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
  // The pointer names a virtual function, so the call still reaches the derived class's override;
  // the cast only fits it to the type that TCipher's text helper takes.
  return EncipherTextWith(text, static_cast<BufferOp>(&TBlockCipher::EncipherCFB8bit));
}

std::string TBlockCipher::DecipherText(const std::string& text) {
  return DecipherTextWith(text, static_cast<BufferOp>(&TBlockCipher::DecipherCFB8bit));
}

// ---- TBlockCipher128: keying and chain ----

TBlockCipher128::~TBlockCipher128() {
  // When ~TCipher later calls WipeKey, the derived parts are gone and the call resolves to
  // TCipher's version, which clears only the flag, so these fields are overwritten here.
  platform::secure_fill(InitVector, kB, 0xFF);
  platform::secure_fill(ChainValue, kB, 0xFF);
}

void TBlockCipher128::KeyRaw(const void* key, std::uint32_t sizeBits,
                             const std::uint8_t* initVector) {
  // The base call comes first: it wipes an earlier key, rejects a bad size before ExpandKey sees
  // it, and marks the cipher keyed, which ResetChain below checks.
  TCipher::KeyRaw(key, sizeBits, initVector);
  ExpandKey(key, sizeBits);
  if (initVector != nullptr) {
    std::memcpy(InitVector, initVector, kB);
  } else {
    std::memset(InitVector, 0, kB);
    // This needs the new key schedule, so it cannot move above ExpandKey.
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
  // Checking before the copy leaves InitVector untouched when this throws.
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

void TBlockCipher128::RunMode(const void* input, void* output, std::uint32_t size,
                              modes::Kernel kernel) {
  CheckInitialized();
  const auto* in = static_cast<const std::uint8_t*>(input);
  auto* out = static_cast<std::uint8_t*>(output);
  // The CFB 8-bit kernels count bytes, so no size leaves a tail.
  if (kernel == modes::Kernel::EncipherCFB8 || kernel == modes::Kernel::DecipherCFB8) {
    RunKernel(kernel, in, out, size);
    return;
  }
  // A size of 37 gives 2 blocks and a tail of 5 bytes at offset 32; for 1 to 15 bytes the kernel
  // is skipped and only the tail rule runs.
  const std::size_t blocks = size / kB;
  if (blocks > 0) RunKernel(kernel, in, out, blocks);
  FinishPartialBlock(kernel, in + blocks * kB, out + blocks * kB, size % kB);
}

void TBlockCipher128::FinishPartialBlock(modes::Kernel kernel, const std::uint8_t* in,
                                         std::uint8_t* out, std::size_t size) {
  if (size == 0) return;
  std::uint8_t keystream[kB];
  if (kernel == modes::Kernel::CTR) {
    // The partial block takes one whole counter value.
    EncipherBlock(ChainValue, keystream);
    IncrementCounter128(ChainValue);
  } else {
    // Both directions encrypt here, since the tail is a plain XOR: enciphering and deciphering
    // leave the same ChainValue after the whole blocks, so they derive the same keystream.
    EncipherBlock(ChainValue, ChainValue);
    std::memcpy(keystream, ChainValue, kB);
  }
  for (std::size_t j = 0; j < size; ++j) out[j] = in[j] ^ keystream[j];
  platform::secure_zero(keystream, kB);
}

void TBlockCipher128::EncipherCBC(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::EncipherCBC);
}

void TBlockCipher128::DecipherCBC(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::DecipherCBC);
}

void TBlockCipher128::EncipherCFBblock(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::EncipherCFB);
}

void TBlockCipher128::DecipherCFBblock(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::DecipherCFB);
}

void TBlockCipher128::EncipherOFB(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::OFB);
}

void TBlockCipher128::DecipherOFB(const void* input, void* output, std::uint32_t size) {
  // OFB only XORs a keystream that does not depend on the data, so the same kernel run from the
  // same chaining value undoes it.
  RunMode(input, output, size, modes::Kernel::OFB);
}

void TBlockCipher128::EncipherCTR(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::CTR);
}

void TBlockCipher128::DecipherCTR(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::CTR);
}

void TBlockCipher128::EncipherCFB8bit(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::EncipherCFB8);
}

void TBlockCipher128::DecipherCFB8bit(const void* input, void* output, std::uint32_t size) {
  RunMode(input, output, size, modes::Kernel::DecipherCFB8);
}

// ---- TBlockCipher128: the modes on the single-block operations ----

namespace {

// One block at a time through the cipher's own EncipherBlock / DecipherBlock.
class OneBlockPolicy : public modes::BlockwisePolicy<OneBlockPolicy> {
 public:
  struct Block {
    std::uint8_t bytes[kB];
  };
  // One lane makes InSteps hand the parallel modes a single block per step.
  static constexpr std::size_t kLanes = 1;

  explicit OneBlockPolicy(TBlockCipher128& cipher) : cipher_(cipher) {}

  static Block Load(const std::uint8_t* p) {
    Block b{};
    std::memcpy(b.bytes, p, kB);
    return b;
  }
  static void Store(std::uint8_t* p, const Block& b) { std::memcpy(p, b.bytes, kB); }
  static Block Xor(const Block& a, const Block& b) {
    Block x{};
    for (std::size_t i = 0; i < kB; ++i) x.bytes[i] = a.bytes[i] ^ b.bytes[i];
    return x;
  }
  Block Encrypt(const Block& b) const {
    Block x{};
    cipher_.EncipherBlock(b.bytes, x.bytes);
    return x;
  }
  Block Decrypt(const Block& b) const {
    Block x{};
    cipher_.DecipherBlock(b.bytes, x.bytes);
    return x;
  }
  static std::uint8_t FirstByte(const Block& b) { return b.bytes[0]; }
  // The oldest byte drops out: the result is bytes 1 to 15 of b followed by c.
  static Block ShiftIn(const Block& b, std::uint8_t c) {
    Block x{};
    std::memcpy(x.bytes, b.bytes + 1, kB - 1);
    x.bytes[kB - 1] = c;
    return x;
  }

 private:
  TBlockCipher128& cipher_;
};

template <class Mode>
struct OneBlockEntry {
  static void Run(TBlockCipher128& cipher, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t count, std::uint8_t* cv) {
    Mode::Run(OneBlockPolicy(cipher), in, out, count, cv);
  }
};

}  // namespace

void TBlockCipher128::RunKernel(modes::Kernel kernel, const std::uint8_t* in, std::uint8_t* out,
                                std::size_t count) {
  static constexpr auto kKernels = modes::KernelTable<OneBlockEntry>();
  // The enum ordinal is the table index, so EncipherCBC, ordinal 2, picks the third entry. The
  // kernel loads ChainValue at the start and stores the advanced value at the end.
  kKernels[static_cast<std::size_t>(kernel)](*this, in, out, count, ChainValue);
}

}  // namespace quillbox::cipher
