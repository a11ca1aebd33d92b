/*
 * Times the hash library, the cipher hash components and PBKDF2 against OpenSSL. The three digest
 * figures pass a pair of callables to DigestFigure, which compares one result from each before
 * timing them, and Pbkdf2Figure follows the same steps with its own unit. Hash objects and digest
 * contexts are built once per figure and reused by the timed calls.
 */
#include <openssl/evp.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "cipher/sha1_component.h"
#include "cipher/sha256_component.h"
#include "hash/converters.h"
#include "hash/pbkdf2_hmac.h"
#include "hash/sha2_256.h"

namespace quillbox::bench {
namespace {

constexpr std::uint32_t kIterations = 1000;

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// OpenSSL's digest with a context kept across calls, its fastest use.
class OpenSslDigest {
 public:
  explicit OpenSslDigest(const EVP_MD* md) : md_(md), ctx_(EVP_MD_CTX_new()) {}
  Bytes Digest(const Bytes& data) {
    // A new result buffer per call, as in ComponentDigest, so both sides of a component figure pay
    // for the allocation.
    Bytes digest(EVP_MD_get_size(md_));
    // Starts a new message in the kept context; without it the context could not be used again
    // after the final step below.
    EVP_DigestInit_ex(ctx_.get(), md_, nullptr);
    EVP_DigestUpdate(ctx_.get(), data.data(), data.size());
    EVP_DigestFinal_ex(ctx_.get(), digest.data(), nullptr);
    return digest;
  }

 private:
  const EVP_MD* md_;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx_;
};

// Digest of `data` through a cipher hash component.
template <typename Component>
Bytes ComponentDigest(Component& component, const Bytes& data) {
  // HashSize is divided by 8 to get bytes, so a 256-bit digest takes 32.
  Bytes digest(Component::HashSize() / 8);
  component.StartHash();
  component.AddBuffer(data.data(), static_cast<std::uint32_t>(data.size()));
  component.FinishHash(digest.data());
  return digest;
}

Figure DigestFigure(const char* name, const std::function<Bytes()>& ours,
                    const std::function<Bytes()>& theirs) {
  RequireSame(ours() == theirs(), name);
  const Comparison result = Compare([&] { ours(); }, [&] { theirs(); });
  // The rate assumes that each callable hashes kBufferSize bytes, which holds for the buffer
  // HashFigures makes; another size would distort the printed MB/s but not the ratio.
  Report(name, result, static_cast<double>(kBufferSize) / 1e6, "MB");
  return {name, result.Ratio()};
}

Figure Sha256Figure(const Bytes& data) {
  auto hash = hash::NewSHA2_256();
  // Runs once, outside the timing. The callable below only updates and finalises, so it relies on
  // Final leaving the object ready for the next message.
  hash->Initialize();
  OpenSslDigest theirs(EVP_sha256());
  return DigestFigure(
      "sha256",
      [&] {
        hash->UpdateBytes(data);
        return hash->Final()->Bytes();
      },
      [&] { return theirs.Digest(data); });
}

template <typename Component>
Figure ComponentFigure(const char* name, const EVP_MD* md, const Bytes& data) {
  Component ours;
  OpenSslDigest theirs(md);
  return DigestFigure(
      name, [&] { return ComponentDigest(ours, data); }, [&] { return theirs.Digest(data); });
}

// A container key derivation: 32 bytes from the password with a salt that is
// given as 256 upper-case hex characters.
Figure Pbkdf2Figure() {
  const Bytes password = hash::TextToBytes("correct horse", hash::TEncoding::UTF8());
  // The hex text itself is the salt, not the bytes it spells: 128 random bytes become 256
  // characters, hence 256 bytes of salt.
  const Bytes salt =
      hash::TextToBytes(hash::BytesToHexText(RandomBytes(128, 4), false), hash::TEncoding::UTF8());
  const char* name = "pbkdf2-sha256-1000";
  // Builds the derivation object anew on each call, so its set-up is timed too, as it is inside
  // OpenSSL's one-shot function. The 32 bytes asked for are exactly one SHA-256 output, so a
  // single PBKDF2 block of 1000 iterations is computed.
  auto ours = [&] {
    return hash::NewPBKDF2_HMAC(hash::NewSHA2_256(), password, salt, kIterations)->DeriveBytes(32);
  };
  auto theirs = [&] {
    Bytes key(32);
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                      static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                      kIterations, EVP_sha256(), static_cast<int>(key.size()), key.data());
    return key;
  };
  RequireSame(ours() == theirs(), name);
  const Comparison result = Compare([&] { ours(); }, [&] { theirs(); });
  // One unit per call makes the printed rate derivations per second.
  Report(name, result, 1, "derivations");
  return {name, result.Ratio()};
}

}  // namespace

std::vector<Figure> HashFigures() {
  const Bytes data = RandomBytes(kBufferSize, 5);
  // A braced list is evaluated left to right, so the figures are measured and reported in the
  // order written.
  return {Sha256Figure(data),
          ComponentFigure<cipher::TSha256Component>("sha256-component", EVP_sha256(), data),
          ComponentFigure<cipher::TSha1Component>("sha1", EVP_sha1(), data), Pbkdf2Figure()};
}

}  // namespace quillbox::bench
