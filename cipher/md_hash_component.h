// The message handling shared by the SHA-1 and SHA-256 components: 64-byte
// blocks, a 64-bit message length in bits, FIPS 180-4 padding (5.1.1) and
// big-endian digest words. The algorithms differ only in their state size,
// initial hash value and compression function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/hash_component.h"

namespace quillbox::cipher {

class TMdHashComponent : public THashComponent {
 public:
  using CompressFn = void (*)(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);
  // What distinguishes one algorithm from the other.
  struct Variant {
    std::size_t stateWords;             // digest bytes = 4 * stateWords
    const std::uint32_t* initialState;  // stateWords words
    CompressFn (*selectCompress)();     // asked once per message
    const char* (*implementationName)(CompressFn);
  };

  ~TMdHashComponent() override;

  void StartHash() override;
  void AddBuffer(const void* buffer, std::uint32_t size) override;
  void FinishHash(void* digest) override;
  void WipeState() override;

  // "sha-ni" or "portable": the compression chosen by the last StartHash, or
  // by the CPU now when not started.
  const char* ImplementationName() const;

 protected:
  explicit TMdHashComponent(const Variant& variant) : variant_(variant) {}

  // The known-answer check of both algorithms: the FIPS 180 examples "abc"
  // and the 448-bit message must give the published digests.
  static bool CheckFipsExamples(TMdHashComponent& hash, const std::uint8_t* abcDigest,
                                const std::uint8_t* message448Digest);

 private:
  static constexpr std::size_t kBlockSize = 64;

  void CompressBufferedBlock();

  const Variant& variant_;
  CompressFn compress_ = nullptr;
  std::uint64_t bitCount_ = 0;
  std::size_t blockFill_ = 0;  // bytes waiting in blockBuffer_; the rest of it is zero
  std::uint32_t chainingState_[8] = {};
  std::uint8_t blockBuffer_[kBlockSize] = {};
};

}  // namespace quillbox::cipher
