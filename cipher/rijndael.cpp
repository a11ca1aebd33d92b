/*
 * Expands a key into the round keys for both directions, picks the kernels that suit the CPU, and
 * runs blocks through them. Keying goes through ExpandKey, which fills schedule_ and sets
 * kernels_; the block operations and RunKernel then only pass these two and the chaining value on.
 * Wiping zeroes the schedule but keeps the kernel choice, so the cipher must be keyed again before
 * use.
 */
#include "cipher/rijndael.h"

#include <cstring>

#include "cipher/rijndael_tables.h"
#include "platform/cpu_features.h"
#include "platform/secure_zero.h"

namespace quillbox::cipher {
namespace rijndael {

const Kernels& SelectKernels() {
  const platform::CpuFeatures cpu = platform::UsableCpu();
  // The VAES choice also needs AES-NI and SSE4.1, and a CPU with VAES but no AVX2 gets the AES-NI
  // kernels.
  if (!cpu.aesni || !cpu.sse41) return kPortableKernels;
  return cpu.vaes && cpu.avx2 ? kVaesKernels : kAesNiKernels;
}

}  // namespace rijndael

namespace {

using namespace rijndael;

std::uint32_t SubWord(std::uint32_t w) {
  return std::uint32_t{kSbox[w & 0xff]} | std::uint32_t{kSbox[(w >> 8) & 0xff]} << 8 |
         std::uint32_t{kSbox[(w >> 16) & 0xff]} << 16 | std::uint32_t{kSbox[w >> 24]} << 24;
}

// Td_i(S(b)) is InvMixColumns of b alone in row i, so four lookups give
// InvMixColumns of a whole key word.
std::uint32_t InvMixColumn(std::uint32_t w) {
  return kTd0[kSbox[w & 0xff]] ^ kTd1[kSbox[(w >> 8) & 0xff]] ^ kTd2[kSbox[(w >> 16) & 0xff]] ^
         kTd3[kSbox[w >> 24]];
}

// FIPS-197 5.2 for a key of nk words; fills rounds + 1 round keys.
void ExpandEncryptionKeys(const std::uint8_t* key, unsigned nk, KeySchedule& ks) {
  // RoundCount must already be set. The largest case, 14 rounds, needs 4 * 15 = 60 words, exactly
  // the size of w.
  const unsigned total = 4 * (ks.RoundCount + 1);
  std::uint32_t w[60];
  for (unsigned i = 0; i < nk; ++i) {
    w[i] = std::uint32_t{key[4 * i]} | std::uint32_t{key[4 * i + 1]} << 8 |
           std::uint32_t{key[4 * i + 2]} << 16 | std::uint32_t{key[4 * i + 3]} << 24;
  }
  for (unsigned i = nk; i < total; ++i) {
    std::uint32_t temp = w[i - 1];
    // Each nk-th word is rotated, substituted and given the next round constant: for nk = 6, word
    // 6 takes constant 0 and word 12 takes constant 1.
    if (i % nk == 0) {
      // RotWord moves byte 1 to the front: a right rotation of our words.
      temp = SubWord((temp >> 8) | (temp << 24)) ^ kRoundConstants[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      // Among the key lengths used here only nk = 8 gets this extra substitution, first at word
      // 12.
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  // Word 5 lands in round key 1, column 1; columns 4 to 7 of a row are not written.
  for (unsigned i = 0; i < total; ++i) ks.EncryptionRoundKeys[i / 4][i % 4] = w[i];
  platform::secure_zero(w, sizeof w);
}

// The equivalent inverse cipher (FIPS-197 5.3.5): InvMixColumns on the inner
// round keys.
void DeriveDecryptionKeys(KeySchedule& ks) {
  // The copy supplies the first and last round keys, which stay untransformed; with 10 rounds the
  // loop then replaces rounds 1 to 9.
  std::memcpy(ks.DecryptionRoundKeys, ks.EncryptionRoundKeys, sizeof ks.DecryptionRoundKeys);
  for (unsigned r = 1; r < ks.RoundCount; ++r) {
    for (unsigned c = 0; c < 4; ++c) {
      ks.DecryptionRoundKeys[r][c] = InvMixColumn(ks.EncryptionRoundKeys[r][c]);
    }
  }
}

}  // namespace

TRijndael::~TRijndael() {
  WipeSchedule();
}

void TRijndael::WipeSchedule() {
  platform::secure_zero(&schedule_, sizeof schedule_);
}

void TRijndael::WipeKey() {
  WipeSchedule();
  TBlockCipher128::WipeKey();
}

void TRijndael::ExpandKey(const void* key, std::uint32_t sizeBits) {
  const std::uint32_t givenBytes = sizeBits / 8;
  std::uint8_t padded[32] = {};
  // A 200-bit key gives 25 bytes, so nk becomes 8 and the last 7 bytes stay zero. A 4-bit key
  // gives no whole byte and skips the copy.
  if (givenBytes > 0) std::memcpy(padded, key, givenBytes < 32 ? givenBytes : 32);
  const unsigned nk = givenBytes <= 16 ? 4 : givenBytes <= 24 ? 6 : 8;
  // Set before the expansion, since both key derivations take their loop bounds from it.
  schedule_.RoundCount = nk + 6;
  ExpandEncryptionKeys(padded, nk, schedule_);
  DeriveDecryptionKeys(schedule_);
  platform::secure_zero(padded, sizeof padded);
  kernels_ = &SelectKernels();
}

void TRijndael::EncipherBlock(const void* input, void* output) {
  // The check must come before the kernel, which has none of its own: WithRounds would treat the
  // zero RoundCount of a wiped schedule as 14 rounds.
  CheckInitialized();
  kernels_->Run(modes::Kernel::EncipherECB, schedule_, static_cast<const std::uint8_t*>(input),
                static_cast<std::uint8_t*>(output), 1, ChainValue);
}

void TRijndael::DecipherBlock(const void* input, void* output) {
  CheckInitialized();
  kernels_->Run(modes::Kernel::DecipherECB, schedule_, static_cast<const std::uint8_t*>(input),
                static_cast<std::uint8_t*>(output), 1, ChainValue);
}

void TRijndael::RunKernel(modes::Kernel kernel, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t count) {
  kernels_->Run(kernel, schedule_, in, out, count, ChainValue);
}

bool TRijndael::KnownAnswerTest() {
  // FIPS-197 Appendix C.1, C.2 and C.3: key 00 01 02 ..., plaintext 00 11 22 ... ff.
  static constexpr std::uint8_t kPlain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  static constexpr std::uint8_t kCipher[3][16] = {{0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                                   0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a},
                                                  {0xdd, 0xa9, 0x7c, 0xa4, 0x86, 0x4c, 0xdf, 0xe0,
                                                   0x6e, 0xaf, 0x70, 0xa0, 0xec, 0x0d, 0x71, 0x91},
                                                  {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                                   0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89}};
  std::uint8_t key[32];
  for (std::uint8_t i = 0; i < 32; ++i) key[i] = i;

  TRijndael cipher;
  bool passed = true;
  // The sizes are 128, 192 and 256 bits, each taking the first 16, 24 or 32 bytes of the same key
  // array.
  for (unsigned v = 0; v < 3; ++v) {
    std::uint8_t block[16];
    cipher.KeyRaw(key, 128 + 64 * v, nullptr);
    cipher.EncipherBlock(kPlain, block);
    passed = std::memcmp(block, kCipher[v], 16) == 0 && passed;
    // Deciphers in place, so this also covers input and output being the same buffer.
    cipher.DecipherBlock(block, block);
    passed = std::memcmp(block, kPlain, 16) == 0 && passed;
    cipher.WipeKey();
  }
  return passed;
}

}  // namespace quillbox::cipher
