// Rijndael with 128-bit blocks, i.e. AES (FIPS-197), with 128-, 192- and
// 256-bit keys, on the modes of TBlockCipher128.
//
// Key sizes in between are padded: sizeBits / 8 whole key bytes are taken (a
// trailing half byte is ignored) and zero-filled on the right to 16 bytes (up
// to 16 given), 24 (17..24) or 32 (25..32). So a 160-bit SHA-1 digest keys
// AES-192 and 4 bits key AES-128 with the all-zero key.
//
// The implementation (portable tables, AES-NI, or VAES on 256-bit registers)
// is chosen when the cipher is keyed, from platform::UsableCpu().
#pragma once

#include <cstdint>
#include <string>

#include "cipher/block_cipher.h"
#include "cipher/rijndael_kernels.h"

namespace quillbox::cipher {

class TRijndael : public TBlockCipher128 {
 public:
  TRijndael() = default;  // not keyed
  ~TRijndael() override;

  static std::int32_t Id() { return 9; }
  static std::string Algorithm() { return "Rijndael"; }
  static std::int32_t MaxKeySize() { return 256; }
  // Runs the FIPS-197 Appendix C examples for 128, 192 and 256 bits through
  // a temporary instance, both directions; true when all six agree.
  static bool KnownAnswerTest();
  std::int32_t GetId() const override { return Id(); }
  std::string GetAlgorithm() const override { return Algorithm(); }
  std::int32_t GetMaxKeySize() const override { return MaxKeySize(); }

  // Round keys to zero and RoundCount to 0, then the vectors to 0xFF.
  void WipeKey() override;

  void EncipherBlock(const void* input, void* output) override;
  void DecipherBlock(const void* input, void* output) override;

  // "vaes", "aes-ni" or "portable": the path chosen at the last keying
  // ("portable" before the first).
  const char* ImplementationName() const { return kernels_->name; }

  // The expanded key, for inspection.
  const rijndael::KeySchedule& Schedule() const { return schedule_; }

 protected:
  void ExpandKey(const void* key, std::uint32_t sizeBits) override;

  void RunKernel(modes::Kernel kernel, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t count) override;

 private:
  void WipeSchedule();

  rijndael::KeySchedule schedule_;
  const rijndael::Kernels* kernels_ = &rijndael::kPortableKernels;
};

}  // namespace quillbox::cipher
