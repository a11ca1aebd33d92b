// Keying from a text through a hash class, and the container keying end to
// end: PBKDF2-HMAC-SHA-256 -> KeyFromText with SHA-256 -> AES-256 in CBC with
// the partial-block rule, checked against OpenSSL at every step.
#include <openssl/evp.h>

#include <cstdio>

#include "cipher/sha1_component.h"
#include "cipher/sha256_component.h"
#include "platform/memory_stream.h"
#include "tests/cipher/test_support.h"

namespace quillbox::cipher::testing {
namespace {

// A hash class whose instances fail when started.
class FailingHash final : public THashComponent {
 public:
  // The class object below is given the same 256 separately, so the size agrees whether it is read
  // from the class or from an instance.
  static std::int32_t HashSize() { return 256; }
  std::int32_t GetHashSize() const override { return HashSize(); }
  // The failure comes only once an instance exists and is started, so KeyFromText has to turn an
  // EHashComponent raised in the middle of its work into its own ECipher.
  void StartHash() override { throw EHashComponent("hash failure"); }
};
const THashClass kFailingHash(256, [] { return std::unique_ptr<THashComponent>(new FailingHash); });

// A 512-bit "hash": the key is cut to the cipher's 256 bits.
class WideHash final : public THashComponent {
 public:
  void StartHash() override { initialized_ = true; }
  // Writes 64 bytes with the values 0 to 63, so the caller's digest buffer must hold the full 512
  // bits even though the cipher uses only the first 32 bytes.
  void FinishHash(void* digest) override {
    for (int i = 0; i < 64; ++i)
      static_cast<std::uint8_t*>(digest)[i] = static_cast<std::uint8_t>(i);
    initialized_ = false;
  }
};
const THashClass kWideHash(512, [] { return std::unique_ptr<THashComponent>(new WideHash); });

// Checks that `cipher` holds AES key `key` with IV = E_key(0).
void ExpectKeyedWith(TRijndael& cipher, const Bytes& key) {
  // An unkeyed cipher raises on the calls below, so this stops the helper first. ASSERT leaves
  // only this function, and the calling test goes on.
  ASSERT_TRUE(cipher.Initialized());
  std::mt19937 rng(5);
  const Bytes block = RandomBytes(rng, 16);
  Bytes out(16);
  cipher.EncipherBlock(block.data(), out.data());
  EXPECT_EQ(OpenSslEncryptBlock(key, block), out);
  // The chain still has to equal the derived IV here, after EncipherBlock. The helper therefore
  // works only on a freshly keyed cipher, and it also shows that a single-block call does not move
  // the chain.
  cipher.GetChainValue(out.data());
  EXPECT_EQ(OpenSslEncryptBlock(key, Bytes(16, 0)), out);
}

TEST(KeyFromText, DigestBecomesTheKey) {
  struct Case {
    const char* name;
    const THashClass& hash;
    const EVP_MD* (*md)();
    std::size_t aesBytes;
  };
  const Case cases[] = {
      {"SHA-256", TSha256Component::Class(), EVP_sha256, 32},
      {"SHA-1, zero-padded to AES-192", TSha1Component::Class(), EVP_sha1, 24},
  };
  for (const Case& c : cases) {
    // The explicit length 9 keeps the NUL inside the text. Without it the string would end after
    // "pass", and a key routine that stops at a NUL would go unnoticed.
    for (const std::string& text : {std::string(), std::string("pass\0word", 9)}) {
      SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(text.size()) + " bytes");
      TRijndael cipher;
      cipher.KeyFromText(text, c.hash);
      Bytes key = OpenSslDigest(c.md(), FromText(text));
      // SHA-256 already gives 32 bytes and stays as it is. SHA-1 gives 20, so four zero bytes are
      // added to reach 24.
      key.resize(c.aesBytes, 0);
      ExpectKeyedWith(cipher, key);
    }
  }
  TRijndael cipher;
  cipher.KeyFromText("x", kWideHash);
  Bytes first32(32);
  for (int i = 0; i < 32; ++i) first32[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  ExpectKeyedWith(cipher, first32);
}

// Whatever fails inside, the one message is "Unable to allocate sufficient
// memory for hash digest", and a cipher keyed before is not keyed after.
TEST(KeyFromText, EveryFailureMapsToOneMessage) {
  struct Case {
    const char* name;
    TCipher& cipher;
    const THashClass& hash;
  };
  TRijndael rijndael;
  TCipher base;
  const Case cases[] = {
      {"hash instance fails", rijndael, kFailingHash},
      {"hash class of size -1 (key size refused)", rijndael, THashComponent::Class()},
      {"base cipher's MaxKeySize of -1", base, TSha256Component::Class()},
  };
  const Bytes oldKey(32, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new TRijndael is unkeyed anyway, so it is keyed first. Otherwise the last check in the
    // loop could not tell a cleared key from one that was never set.
    c.cipher.KeyRaw(oldKey.data(), 256, nullptr);
    try {
      c.cipher.KeyFromText("x", c.hash);
      ADD_FAILURE() << "no error";
    } catch (const ECipher& e) {
      EXPECT_STREQ(kDigestAllocationFailed, e.what());
    }
    EXPECT_FALSE(c.cipher.Initialized());
  }
  EXPECT_EQ(0u, rijndael.Schedule().RoundCount);
}

// Two digits for each byte, with leading zeros kept: 11 becomes "0B". The buffer's third char
// holds the terminating NUL.
std::string UpperHex(const Bytes& bytes) {
  std::string text;
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text;
}

// The expected container bytes: CBC over the whole blocks, then the tail
// XORed with E(last ciphertext block, or the IV).
Bytes OpenSslContainerCipher(const Bytes& key, const Bytes& iv, const Bytes& plain) {
  // Integer division drops the tail: 37 / 16 * 16 = 32, which leaves 5 bytes for the last loop.
  const std::size_t whole = plain.size() / 16 * 16;
  Bytes out = OpenSsl("cbc", true, key, iv,
                      Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(whole)));
  // With no whole block `out` is empty and has no last 16 bytes to take, so the IV stands in.
  const Bytes last = whole == 0 ? iv : Bytes(out.end() - 16, out.end());
  const Bytes keystream = OpenSslEncryptBlock(key, last);
  for (std::size_t i = whole; i < plain.size(); ++i) out.push_back(plain[i] ^ keystream[i - whole]);
  return out;
}

TEST(ContainerKeying, EndToEndAgainstOpenSsl) {
  const std::string password = "correct horse battery staple \xE2\x9C\x93";
  Bytes salt(128);
  // The cast wraps modulo 256: at i = 7 the sum is 270 and the byte is 14.
  for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::string saltText = UpperHex(salt);
  ASSERT_EQ(256u, saltText.size());

  Bytes derived(32);
  // The salt passed here is the 256 hex characters, not the 128 bytes they were made from.
  ASSERT_EQ(1, PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                 reinterpret_cast<const unsigned char*>(saltText.data()),
                                 static_cast<int>(saltText.size()), 1000, EVP_sha256(), 32,
                                 derived.data()));
  // Built from a range, so NUL bytes in the derived key survive. KeyFromText hashes this text once
  // more, which is why the AES key below is the digest of `derived`.
  const std::string keyText(derived.begin(), derived.end());
  const Bytes aesKey = OpenSslDigest(EVP_sha256(), derived);
  const Bytes iv = OpenSslEncryptBlock(aesKey, Bytes(16, 0));

  std::mt19937 rng(6);
  // 37 ends in a 5-byte partial block. 100000 is exactly 6250 blocks, so it has no tail but is
  // long enough to need many stream chunks.
  for (std::size_t length : {37, 100000}) {
    SCOPED_TRACE(length);
    const Bytes plain = RandomBytes(rng, length);
    TRijndael cipher;
    cipher.KeyFromText(keyText, TSha256Component::Class());
    ExpectKeyedWith(cipher, aesKey);
    cipher.ResetChain();

    platform::MemoryStream source(plain), sealed;
    EXPECT_EQ(length, cipher.EncipherStream(source, sealed, static_cast<std::uint32_t>(length)));
    EXPECT_EQ(OpenSslContainerCipher(aesKey, iv, plain), sealed.Bytes());
    // ResetChain has to come before WipeKey, since it raises on a cipher without a key. Keying
    // again afterwards makes decryption depend on the text alone.
    cipher.ResetChain();
    cipher.WipeKey();

    cipher.KeyFromText(keyText, TSha256Component::Class());
    platform::MemoryStream opened;
    // Writing left the position at the end of the sealed data, so it must go back to the start
    // before it is read.
    sealed.SetPosition(0);
    cipher.DecipherStream(sealed, opened, static_cast<std::uint32_t>(length));
    EXPECT_EQ(plain, opened.Bytes());
  }
}

}  // namespace
}  // namespace quillbox::cipher::testing
