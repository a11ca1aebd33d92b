/*
 * Rebuilds the container format's keys and cipher from libcrypto primitives, so that a fuzz target
 * can compare its results with a second computation. ContainerKey and NameKey hash a password and
 * stored bytes down to a 32-byte key. Decipher and Encipher run Cbc with such a key, and Cbc gets
 * its starting vector and the pad for a partial last block from EncryptBlock.
 */
#include "fuzz_support.h"

#include <openssl/evp.h>

namespace quillbox::fuzz::reference {
namespace {

Bytes Digest(const EVP_MD* md, const Bytes& data) {
  Bytes digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
  EVP_Digest(data.data(), data.size(), digest.data(), nullptr, md, nullptr);
  return digest;
}

std::string Hex(const Bytes& bytes, const char* digits) {
  std::string hex;
  for (std::uint8_t b : bytes) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

// AES-256 without padding over whole blocks, in `mode`.
Bytes Aes(const EVP_CIPHER* mode, bool encrypt, const Bytes& key, const Bytes& iv,
          const std::uint8_t* data, std::size_t size) {
  // An update may write up to a block more than its input, so there are 16 spare bytes until the
  // final resize.
  Bytes out(size + 16);
  int n = 0, last = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, mode, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt);
  // With padding left on, encryption would add a block and decryption would strip bytes from the
  // last one.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_CipherUpdate(ctx, out.data(), &n, data, static_cast<int>(size));
  EVP_CipherFinal_ex(ctx, out.data() + n, &last);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(n + last));
  return out;
}

Bytes EncryptBlock(const Bytes& key, const Bytes& block) {
  return Aes(EVP_aes_256_ecb(), true, key, {}, block.data(), block.size());
}

Bytes Cbc(bool encrypt, const Bytes& key, const Bytes& in) {
  const Bytes iv = EncryptBlock(key, Bytes(16, 0));
  const std::size_t whole = in.size() / 16 * 16;
  Bytes out = Aes(EVP_aes_256_cbc(), encrypt, key, iv, in.data(), whole);
  if (whole == in.size()) return out;
  // The chain block is ciphertext in both directions, so both get the same pad and the XOR undoes
  // itself. With 37 bytes, whole is 32 and bytes 16 to 31 of the ciphertext mask the last 5.
  const Bytes& cipherText = encrypt ? out : in;
  const Bytes chain =
      whole == 0 ? iv : Bytes(cipherText.begin() + whole - 16, cipherText.begin() + whole);
  const Bytes pad = EncryptBlock(key, chain);
  for (std::size_t i = whole; i < in.size(); ++i) out.push_back(in[i] ^ pad[i - whole]);
  return out;
}

}  // namespace

Bytes ContainerKey(const std::string& password, const Bytes& salt) {
  const std::string saltText = Hex(salt, "0123456789ABCDEF");
  Bytes derived(32);
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(saltText.data()),
                    static_cast<int>(saltText.size()), 1000, EVP_sha256(), 32, derived.data());
  return Digest(EVP_sha256(), derived);
}

Bytes NameKey(const std::string& asciiPassword, const Bytes& nonce) {
  Bytes utf16;
  for (char c : asciiPassword) utf16.insert(utf16.end(), {static_cast<std::uint8_t>(c), 0});
  std::string keyText = Hex(Digest(EVP_sha1(), utf16), "0123456789abcdef");
  keyText.append(nonce.begin(), nonce.end());
  return Digest(EVP_sha256(), Bytes(keyText.begin(), keyText.end()));
}

Bytes Decipher(const Bytes& key, const Bytes& cipherText) {
  return Cbc(false, key, cipherText);
}

Bytes Encipher(const Bytes& key, const Bytes& plainText) {
  return Cbc(true, key, plainText);
}

}  // namespace quillbox::fuzz::reference
