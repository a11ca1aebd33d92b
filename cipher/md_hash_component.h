// The message handling shared by the SHA-1 and SHA-256 components: 64-byte
// blocks, the padding of platform/sha_message.h and big-endian digest words.
// The algorithms differ only in their Variant: identity, state size, initial
// hash value, compression function and published example digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cipher/hash_component.h"

namespace quillbox::cipher {

class TMdHashComponent : public THashComponent {
 public:
  using CompressFn = void (*)(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);
  // What distinguishes one algorithm from the other.
  struct Variant {
    std::int32_t id;
    const char* algorithm;
    std::size_t stateWords;             // digest bytes = 4 * stateWords
    const std::uint32_t* initialState;  // stateWords words
    CompressFn (*selectCompress)();     // asked once per message
    const char* (*implementationName)(CompressFn);
    // The FIPS 180 example digests of "abc" and of the 448-bit message.
    const std::uint8_t* abcDigest;
    const std::uint8_t* message448Digest;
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
  static bool CheckFipsExamples(TMdHashComponent& hash);

 private:
  static constexpr std::size_t kBlockSize = 64;

  // Buffers and compresses `size` bytes and counts them.
  void Absorb(const std::uint8_t* in, std::size_t size);
  void CompressBufferedBlock();

  const Variant& variant_;
  CompressFn compress_ = nullptr;
  std::uint64_t byteCount_ = 0;
  std::size_t blockFill_ = 0;  // bytes waiting in blockBuffer_; the rest of it is zero
  std::uint32_t chainingState_[8] = {};
  std::uint8_t blockBuffer_[kBlockSize] = {};
};

// The class-level side of one algorithm's component, all taken from its
// Variant. Self is the final component class.
template <class Self, const TMdHashComponent::Variant& kVariant>
class TMdHashComponentOf : public TMdHashComponent {
 public:
  TMdHashComponentOf() : TMdHashComponent(kVariant) {}

  static std::int32_t Id() { return kVariant.id; }
  static std::string Algorithm() { return kVariant.algorithm; }
  static std::int32_t HashSize() { return static_cast<std::int32_t>(32 * kVariant.stateWords); }
  // Hashes the FIPS 180 examples "abc" and the 448-bit message and compares
  // all digest bytes with the published values.
  static bool KnownAnswerTest() {
    Self hash;
    return CheckFipsExamples(hash);
  }
  std::int32_t GetId() const override { return Id(); }
  std::string GetAlgorithm() const override { return Algorithm(); }
  std::int32_t GetHashSize() const override { return HashSize(); }

  static const THashClass& Class() {
    static const THashClass descriptor(
        HashSize(), []() -> std::unique_ptr<THashComponent> { return std::make_unique<Self>(); });
    return descriptor;
  }
};

}  // namespace quillbox::cipher
