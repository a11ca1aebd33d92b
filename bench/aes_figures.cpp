/*
 * Times TRijndael against OpenSSL's EVP interface for AES-256 in CBC and CTR mode. Each AesCase
 * constant describes one comparison, and Measure keys both sides alike, checks one output against
 * the other, then times repeated calls on those same two cipher objects. AesFigures walks the
 * cases in order, while AesPortableFigure reuses the CBC encryption case after switching to
 * portable code.
 */
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/figures.h"
#include "cipher/rijndael.h"
#include "platform/cpu_features.h"

namespace quillbox::bench {
namespace {

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// One AES-256 comparison: a mode in one direction on buffers of `size`
// bytes, both sides keyed once with the same key and IV and chaining on
// across calls.
struct AesCase {
  const char* name;
  cipher::TCipherMode mode;
  // Holds the getter itself, called only in OpenSslKeyed, so the constants below need no OpenSSL
  // call while they are initialised.
  const EVP_CIPHER* (*evpCipher)();
  bool encrypt;
  std::size_t size = kBufferSize;
};

CipherCtx OpenSslKeyed(const AesCase& c, const Bytes& key, const Bytes& iv) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  EVP_CipherInit_ex(ctx.get(), c.evpCipher(), nullptr, key.data(), iv.data(), c.encrypt ? 1 : 0);
  // With padding on, a decrypting update holds back the last block: 1048576 bytes in would give
  // 1048560 out, and the comparison in Measure would fail.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  return ctx;
}

std::unique_ptr<cipher::TRijndael> OursKeyed(const AesCase& c, const Bytes& key, const Bytes& iv) {
  auto r = std::make_unique<cipher::TRijndael>();
  // The key length is in bits here: 256 for the 32 bytes Measure supplies.
  r->KeyRaw(key.data(), 256, iv.data());
  r->SetCipherMode(c.mode);
  return r;
}

void RunOurs(cipher::TRijndael& r, const AesCase& c, const Bytes& in, Bytes& out) {
  const auto size = static_cast<std::uint32_t>(in.size());
  if (c.encrypt) {
    r.EncipherBuffer(in.data(), out.data(), size);
  } else {
    r.DecipherBuffer(in.data(), out.data(), size);
  }
}

void RunOpenSsl(EVP_CIPHER_CTX* ctx, const Bytes& in, Bytes& out) {
  int length = 0;
  // No final call follows: padding is off and the sizes used are multiples of 16, so the update
  // leaves nothing pending.
  EVP_CipherUpdate(ctx, out.data(), &length, in.data(), static_cast<int>(in.size()));
}

Figure Measure(const AesCase& c, const char* figureName) {
  const Bytes key = RandomBytes(32, 1);
  const Bytes iv = RandomBytes(16, 2);
  const Bytes input = RandomBytes(c.size, 3);
  Bytes oursOut(c.size);
  Bytes theirsOut(c.size);

  auto ours = OursKeyed(c, key, iv);
  CipherCtx theirs = OpenSslKeyed(c, key, iv);
  // This check has to precede Compare. Both sides chain on from call to call and their batches may
  // differ in length, so later outputs need not match.
  RunOurs(*ours, c, input, oursOut);
  RunOpenSsl(theirs.get(), input, theirsOut);
  RequireSame(oursOut == theirsOut, figureName);

  const Comparison result = Compare([&] { RunOurs(*ours, c, input, oursOut); },
                                    [&] { RunOpenSsl(theirs.get(), input, theirsOut); });
  // Decimal megabytes: a 1 MiB buffer counts as 1.048576 per call.
  Report(figureName, result, static_cast<double>(c.size) / 1e6, "MB");
  return {figureName, result.Ratio()};
}

const AesCase kCbcEncrypt = {"aes256-cbc-encrypt", cipher::cmCBC, EVP_aes_256_cbc, true};
const AesCase kCbcDecrypt = {"aes256-cbc-decrypt", cipher::cmCBC, EVP_aes_256_cbc, false};
// Counter mode XORs the same keystream in both directions, so one direction is enough.
const AesCase kCtr = {"aes256-ctr", cipher::cmCTR, EVP_aes_256_ctr, true};
// Small buffers, where the cost of setting up each call shows.
const AesCase kCbcDecrypt16k = {"aes256-cbc-decrypt-16k", cipher::cmCBC, EVP_aes_256_cbc, false,
                                16 * 1024};

}  // namespace

std::vector<Figure> AesFigures() {
  std::vector<Figure> figures;
  for (const AesCase* c : {&kCbcEncrypt, &kCbcDecrypt, &kCtr, &kCbcDecrypt16k}) {
    figures.push_back(Measure(*c, c->name));
  }
  return figures;
}

Figure AesPortableFigure() {
  // The implementation is chosen when the cipher is keyed, which Measure does
  // after this.
  platform::ForcePortable(true);
  return Measure(kCbcEncrypt, "aes256-cbc-encrypt-portable");
}

}  // namespace quillbox::bench
