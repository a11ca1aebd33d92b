// TRijndael and the 128-bit block modes against published vectors, on every
// implementation: FIPS-197 Appendix C and NIST SP 800-38A Appendix F. Also
// keying by size, the derived initialisation vector, wiping and misuse.
#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/cipher/test_support.h"

namespace quillbox::cipher::testing {
namespace {

// Exposes the vectors, which the wipe must leave at 0xFF.
class InspectedRijndael final : public TRijndael {
 public:
  // Returns InitVector in bytes 0 to 15 and ChainValue in bytes 16 to 31. The fields are read
  // directly because GetChainValue raises on an unkeyed cipher, and that is the state the wipe
  // test looks at.
  Bytes Vectors() const {
    Bytes both(32);
    std::memcpy(both.data(), InitVector, 16);
    std::memcpy(both.data() + 16, ChainValue, 16);
    return both;
  }
};

class RijndaelVectors : public PerImplementation {};
QUILLBOX_PER_IMPLEMENTATION(RijndaelVectors);

// FIPS-197 Appendix C.1-C.3.
TEST_P(RijndaelVectors, Fips197AppendixC) {
  struct Case {
    const char* key;
    const char* cipher;
  };
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // No IV is given because the single-block calls below do not depend on the chaining value.
    auto cipher = Keyed(FromHex(c.key), {});
    Bytes block(16);
    cipher->EncipherBlock(plain.data(), block.data());
    EXPECT_EQ(FromHex(c.cipher), block);
    cipher->DecipherBlock(block.data(), block.data());  // in place
    EXPECT_EQ(plain, block);
    block = plain;
    // The first encryption used separate buffers. This one reads and writes the same block, so an
    // implementation that stores output before it has read all its input would fail.
    cipher->EncipherBlock(block.data(), block.data());
    EXPECT_EQ(FromHex(c.cipher), block);
  }
}

// NIST SP 800-38A Appendix F: four plaintext blocks (CFB8: the first 18 bytes)
// under the F.1 keys, in one call each way.
TEST_P(RijndaelVectors, Sp800_38aAppendixF) {
  const char* kKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
  const char* kKey192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
  const char* kKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
  const char* kIv = "000102030405060708090a0b0c0d0e0f";
  // The last two bytes are fe ff, so the step to the second block already carries: feff becomes
  // ff00.
  const char* kCounter = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
  // The literals join into one string of 64 bytes. The spaces only separate blocks, and FromHex
  // has to skip them.
  const Bytes plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
  struct Case {
    const char* section;
    TCipherMode mode;
    const char* key;
    const char* iv;
    const char* cipher;
  };
  const Case cases[] = {
      {"F.2.1", cmCBC, kKey128, kIv,
       "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
      {"F.2.3", cmCBC, kKey192, kIv,
       "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
       "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
      {"F.2.5", cmCBC, kKey256, kIv,
       "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
      {"F.3.7", cmCFB8bit, kKey128, kIv, "3b79424c9c0dd436bace9e0ed4586a4f32b9"},
      {"F.3.9", cmCFB8bit, kKey192, kIv, "cda2521ef0a905ca44cd057cbf0d47a0678a"},
      {"F.3.11", cmCFB8bit, kKey256, kIv, "dc1f1a8520a64db55fcc8ac554844e889700"},
      {"F.3.13", cmCFBblock, kKey128, kIv,
       "3b3fd92eb72dad20333449f8e83cfb4a c8a64537a0b3a93fcde3cdad9f1ce58b"
       "26751f67a3cbb140b1808cf187a4f4df c04b05357c5d1c0eeac4c66f9ff7f2e6"},
      {"F.3.15", cmCFBblock, kKey192, kIv,
       "cdc80d6fddf18cab34c25909c99a4174 67ce7f7f81173621961a2b70171d3d7a"
       "2e1e8a1dd59b88b1c8e60fed1efac4c9 c05f9f9ca9834fa042ae8fba584b09ff"},
      {"F.3.17", cmCFBblock, kKey256, kIv,
       "dc7e84bfda79164b7ecd8486985d3860 39ffed143b28b1c832113c6331e5407b"
       "df10132415e54b92a13ed0a8267ae2f9 75a385741ab9cef82031623d55b1e471"},
      {"F.4.1", cmOFB, kKey128, kIv,
       "3b3fd92eb72dad20333449f8e83cfb4a 7789508d16918f03f53c52dac54ed825"
       "9740051e9c5fecf64344f7a82260edcc 304c6528f659c77866a510d9c1d6ae5e"},
      {"F.4.3", cmOFB, kKey192, kIv,
       "cdc80d6fddf18cab34c25909c99a4174 fcc28b8d4c63837c09e81700c1100401"
       "8d9a9aeac0f6596f559c6d4daf59a5f2 6d9f200857ca6c3e9cac524bd9acc92a"},
      {"F.4.5", cmOFB, kKey256, kIv,
       "dc7e84bfda79164b7ecd8486985d3860 4febdc6740d20b3ac88f6ad82a4fb08d"
       "71ab47a086e86eedf39d1c5bba97c408 0126141d67f37be8538f5a8be740e484"},
      {"F.5.1", cmCTR, kKey128, kCounter,
       "874d6191b620e3261bef6864990db6ce 9806f66b7970fdff8617187bb9fffdff"
       "5ae4df3edbd5d35e5b4f09020db03eab 1e031dda2fbe03d1792170a0f3009cee"},
      {"F.5.3", cmCTR, kKey192, kCounter,
       "1abc932417521ca24f2b0459fe7e6e0b 090339ec0aa6faefd5ccc2c6f4ce8e94"
       "1e36b26bd1ebc670d1bd1d665620abf7 4f78a7f6d29809585a97daec58c6b050"},
      {"F.5.5", cmCTR, kKey256, kCounter,
       "601ec313775789a5b7a7f504bbf3d228 f443e3ca4d62b59aca84e990cacaf5c5"
       "2b0930daa23de94ce87017ba2d84988d dfc9c58db67aada613c2dd08457941a6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    const Bytes expected = FromHex(c.cipher);
    // The length of the expected text decides how much plaintext is used: 18 bytes for the CFB8
    // rows and all 64 for the others.
    const Bytes input(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    auto cipher = Keyed(FromHex(c.key), FromHex(c.iv));
    cipher->SetCipherMode(c.mode);
    Bytes output(input.size());
    cipher->EncipherBuffer(input.data(), output.data(), static_cast<std::uint32_t>(input.size()));
    EXPECT_EQ(expected, output);
    // Encryption has moved the chaining value on. Without going back to the starting IV or
    // counter, decryption would begin from the wrong value and the first bytes would not match.
    cipher->ResetChain();
    // Decrypts in place on purpose. In CBC and CFB each ciphertext block is needed again for the
    // block after it, so it must be saved before the plaintext overwrites it.
    cipher->DecipherBuffer(output.data(), output.data(), static_cast<std::uint32_t>(output.size()));
    EXPECT_EQ(input, output);
  }
}

// Sizes between the AES sizes take sizeBits / 8 key bytes, zero-padded to the
// next AES size. The expected blocks come from OpenSSL keyed with that padding.
TEST_P(RijndaelVectors, KeyRawSizes) {
  struct Case {
    std::uint32_t bits;
    std::size_t takenBytes;  // key bytes used; the rest of the AES key is zero
    std::size_t aesBytes;    // 0: refused
    std::uint32_t rounds;
  };
  // The limits of each step: 132 bits still give 16 bytes and AES-128, while 136 give 17 bytes,
  // padded with seven zeros to AES-192. A size of 4 bits is accepted although 4 / 8 takes no key
  // byte, so the AES key is all zero; 0 and 2 are refused. Above 256 nothing is accepted, up to a
  // value near the top of the 32-bit range.
  const Case cases[] = {
      {0, 0, 0, 0},      {2, 0, 0, 0},      {4, 0, 16, 10},        {64, 8, 16, 10},
      {128, 16, 16, 10}, {132, 16, 16, 10}, {136, 17, 24, 12},     {160, 20, 24, 12},
      {192, 24, 24, 12}, {196, 24, 24, 12}, {200, 25, 32, 14},     {256, 32, 32, 14},
      {257, 0, 0, 0},    {260, 0, 0, 0},    {0xFFFFFFFC, 0, 0, 0},
  };
  std::mt19937 rng(7);
  // Longer than the 32 bytes the largest key takes, so random bytes follow the part in use. An
  // implementation that read them instead of padding with zeros would give a different block.
  const Bytes key = RandomBytes(rng, 40);
  const Bytes block = RandomBytes(rng, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // Starts with a valid key in place, so that a refused size can be seen to remove it and not
    // merely to leave the cipher as it was.
    auto cipher = Keyed(FromHex("000102030405060708090a0b0c0d0e0f"), {});
    if (c.aesBytes == 0) {
      try {
        cipher->KeyRaw(key.data(), c.bits, nullptr);
        ADD_FAILURE() << "accepted";
      } catch (const ECipher& e) {
        EXPECT_STREQ(kInvalidKeySize, e.what());
      }
      EXPECT_FALSE(cipher->Initialized()) << "the old key must be gone";
      EXPECT_EQ(0u, cipher->Schedule().RoundCount);
      continue;
    }
    // The null IV asks for the derived one, which the last check in this loop compares with the
    // encrypted zero block.
    cipher->KeyRaw(key.data(), c.bits, nullptr);
    EXPECT_EQ(c.rounds, cipher->Schedule().RoundCount);
    Bytes aesKey(c.aesBytes, 0);
    std::copy_n(key.begin(), c.takenBytes, aesKey.begin());
    Bytes out(16);
    cipher->EncipherBlock(block.data(), out.data());
    EXPECT_EQ(OpenSslEncryptBlock(aesKey, block), out);
    cipher->GetChainValue(out.data());
    EXPECT_EQ(OpenSslEncryptBlock(aesKey, Bytes(16, 0)), out) << "IV = E(zero block)";
  }
}

TEST_P(RijndaelVectors, InitVectorAndChainValue) {
  std::mt19937 rng(11);
  const Bytes key = RandomBytes(rng, 32);
  const Bytes iv = RandomBytes(rng, 16);
  auto cipher = Keyed(key, {});
  Bytes value(16);
  // Replaces the IV derived from the key and also restarts the chain from the new value, as the
  // read that follows shows.
  cipher->SetInitVector(iv.data());
  cipher->GetChainValue(value.data());
  EXPECT_EQ(iv, value);

  Bytes data = RandomBytes(rng, 32);
  // Two blocks in place, so bytes 16 to 31 of `data` now hold the last ciphertext block.
  cipher->EncipherCBC(data.data(), data.data(), 32);
  cipher->GetChainValue(value.data());
  EXPECT_EQ(Bytes(data.begin() + 16, data.end()), value) << "CV is the last ciphertext block";
  // Goes back to the vector set above, not to the one derived from the key.
  cipher->ResetChain();
  cipher->GetChainValue(value.data());
  EXPECT_EQ(iv, value);
}

// Counter wrap-around, the edge the 128-bit carry must get right.
TEST_P(RijndaelVectors, CounterCarriesOver128Bits) {
  struct Case {
    const char* counter;
    std::uint32_t size;
    const char* next;
  };
  // The counter is one big-endian 128-bit number that advances once for each block, and a partial
  // block counts as a whole one. In the fourth row 16 * 9 + 3 bytes use ten counters: the low half
  // fffffffffffffffa plus 10 leaves 4 and carries, so the high half goes from ff to 100. In the
  // fifth, 41 counters take f8 to 121 hex, which leaves 21 and a carry.
  const Case cases[] = {
      {"ffffffffffffffffffffffffffffffff", 16, "00000000000000000000000000000000"},
      {"0000000000000000000000000000ffff", 16, "00000000000000000000000000010000"},
      {"0000000000000000ffffffffffffffff", 1, "00000000000000010000000000000000"},
      {"00000000000000fffffffffffffffffa", 16 * 9 + 3, "00000000000001000000000000000004"},
      // The low half wraps inside a wide step, and the whole counter inside
      // the second one.
      {"0000000000000000fffffffffffffff8", 16 * 40 + 5, "00000000000000010000000000000021"},
      {"ffffffffffffffffffffffffffffffeb", 16 * 33, "0000000000000000000000000000000c"},
  };
  std::mt19937 rng(13);
  const Bytes key = RandomBytes(rng, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    const Bytes counter = FromHex(c.counter);
    auto cipher = Keyed(key, counter);
    const Bytes input = RandomBytes(rng, c.size);
    Bytes output(c.size);
    cipher->EncipherCTR(input.data(), output.data(), c.size);
    // OpenSSL checks the bytes made on both sides of the wrap. The final counter alone would not
    // show a carry that went wrong inside a wide step and was put right later.
    EXPECT_EQ(OpenSsl("ctr", true, key, counter, input), output);
    Bytes next(16);
    cipher->GetChainValue(next.data());
    EXPECT_EQ(FromHex(c.next), next);
  }
}

TEST_P(RijndaelVectors, ZeroSizeChangesNothing) {
  std::mt19937 rng(17);
  auto cipher = Keyed(RandomBytes(rng, 32), RandomBytes(rng, 16));
  Bytes before(16), after(16);
  // Read once, ahead of the loop, so every mode is compared with the same value. SetCipherMode
  // therefore must not move the chain either.
  cipher->GetChainValue(before.data());
  for (TCipherMode mode : {cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR}) {
    cipher->SetCipherMode(mode);
    // One byte is enough because a size of 0 allows no access through the pointers. The same
    // variable is source and destination, so any write would change it.
    std::uint8_t untouched = 0x5A;
    cipher->EncipherBuffer(&untouched, &untouched, 0);
    cipher->DecipherBuffer(&untouched, &untouched, 0);
    EXPECT_EQ(0x5A, untouched);
    cipher->GetChainValue(after.data());
    EXPECT_EQ(before, after) << int{mode};
  }
}

TEST_P(RijndaelVectors, WipeKeyLeavesNoKeyMaterial) {
  std::mt19937 rng(19);
  // Made directly and not through Keyed, because the test needs the subclass that can read both
  // vectors after the wipe.
  InspectedRijndael cipher;
  const Bytes key = RandomBytes(rng, 32);
  cipher.KeyRaw(key.data(), 256, nullptr);
  cipher.WipeKey();
  EXPECT_FALSE(cipher.Initialized());
  const rijndael::KeySchedule& ks = cipher.Schedule();
  EXPECT_EQ(0u, ks.RoundCount);
  // The length is taken from the encryption keys and used for both comparisons, so the two arrays
  // are expected to have the same size.
  const Bytes zero(sizeof ks.EncryptionRoundKeys, 0);
  EXPECT_EQ(0, std::memcmp(zero.data(), ks.EncryptionRoundKeys, zero.size()));
  EXPECT_EQ(0, std::memcmp(zero.data(), ks.DecryptionRoundKeys, zero.size()));
  // The vectors go to 0xFF and not to zero like the round keys. That is also their state in a new
  // instance, so a wiped cipher and a new one look alike.
  EXPECT_EQ(Bytes(32, 0xFF), cipher.Vectors());
}

TEST(Rijndael, ClassValuesAndKnownAnswerTest) {
  TRijndael cipher;
  // The values are read through the base reference, as by code that knows only the block cipher
  // interface. Both sizes are in bits.
  const TBlockCipher& asBlockCipher = cipher;
  EXPECT_EQ(9, asBlockCipher.GetId());
  EXPECT_EQ("Rijndael", asBlockCipher.GetAlgorithm());
  EXPECT_EQ(256, asBlockCipher.GetMaxKeySize());
  EXPECT_EQ(128, asBlockCipher.GetBlockSize());
  EXPECT_EQ(cmCBC, cipher.CipherMode());
  EXPECT_FALSE(cipher.Initialized());
  EXPECT_EQ(Bytes(32, 0xFF), InspectedRijndael().Vectors());

  // Runs the self-test three times: with the default choice of implementation, with VAES ruled
  // out, and with the portable code forced.
  EXPECT_TRUE(TRijndael::KnownAnswerTest());
  // The switch belongs to no cipher object, so it stays set until it is turned off and would
  // affect later tests. EXPECT is used because it goes on after a failure and still reaches the
  // call that turns it off; ASSERT would return before it.
  platform::ForceNoVaes(true);
  EXPECT_TRUE(TRijndael::KnownAnswerTest());
  platform::ForceNoVaes(false);
  platform::ForcePortable(true);
  EXPECT_TRUE(TRijndael::KnownAnswerTest());
  platform::ForcePortable(false);
}

// Every block operation on a cipher that is not keyed: new, or wiped.
TEST(Rijndael, NotKeyedMisuseRaisesAndTouchesNothing) {
  using Op = std::function<void(TRijndael&, std::uint8_t*)>;
  // Wraps a pointer to any member that takes source, destination and size into an Op. It passes
  // the same 16-byte buffer as source and destination, so one check of that buffer covers both.
  const auto mode = [](auto member) -> Op {
    return [member](TRijndael& c, std::uint8_t* b) { (c.*member)(b, b, 16); };
  };
  // A new public operation that needs a key belongs in this table. Entries that have no use for
  // the buffer ignore the pointer, and the check that it is unchanged then holds by itself.
  const std::pair<const char*, Op> ops[] = {
      {"ResetChain", [](TRijndael& c, std::uint8_t*) { c.ResetChain(); }},
      {"SetInitVector", [](TRijndael& c, std::uint8_t* b) { c.SetInitVector(b); }},
      {"GetChainValue", [](TRijndael& c, std::uint8_t* b) { c.GetChainValue(b); }},
      {"EncipherBlock", [](TRijndael& c, std::uint8_t* b) { c.EncipherBlock(b, b); }},
      {"DecipherBlock", [](TRijndael& c, std::uint8_t* b) { c.DecipherBlock(b, b); }},
      {"EncipherBuffer", mode(&TRijndael::EncipherBuffer)},
      {"DecipherBuffer", mode(&TRijndael::DecipherBuffer)},
      {"EncipherCBC", mode(&TRijndael::EncipherCBC)},
      {"DecipherCBC", mode(&TRijndael::DecipherCBC)},
      {"EncipherCFB8bit", mode(&TRijndael::EncipherCFB8bit)},
      {"DecipherCFB8bit", mode(&TRijndael::DecipherCFB8bit)},
      {"EncipherCFBblock", mode(&TRijndael::EncipherCFBblock)},
      {"DecipherCFBblock", mode(&TRijndael::DecipherCFBblock)},
      {"EncipherOFB", mode(&TRijndael::EncipherOFB)},
      {"DecipherOFB", mode(&TRijndael::DecipherOFB)},
      {"EncipherCTR", mode(&TRijndael::EncipherCTR)},
      {"DecipherCTR", mode(&TRijndael::DecipherCTR)},
      {"EncipherText", [](TRijndael& c, std::uint8_t*) { c.EncipherText("x"); }},
  };
  const Bytes key(32, 0x42);
  // The two unkeyed states are reached by different paths: one cipher never had a key, the other
  // had a working key schedule that WipeKey removed.
  for (bool wiped : {false, true}) {
    for (const auto& [name, op] : ops) {
      SCOPED_TRACE(std::string(name) + (wiped ? " after WipeKey" : " on a new instance"));
      // A new cipher for each operation, so that nothing an earlier call did can hide or cause a
      // failure in the next.
      TRijndael cipher;
      if (wiped) {
        cipher.KeyRaw(key.data(), 256, nullptr);
        cipher.WipeKey();
      }
      Bytes buffer(16, 0x33);
      try {
        op(cipher, buffer.data());
        ADD_FAILURE() << "no error";
      } catch (const EBlockCipher& e) {
        EXPECT_STREQ(kCipherNotInitialized, e.what());
      }
      // Reached with or without an exception. The fill of 0x33 must survive, which shows that the
      // key check comes before the first write: GetChainValue, for example, must not hand out the
      // 0xFF bytes of an unkeyed cipher.
      EXPECT_EQ(Bytes(16, 0x33), buffer);
    }
  }
}

}  // namespace
}  // namespace quillbox::cipher::testing
