/*
 * Holds what the ciphers share: the keyed flag, key setup from raw bits or hashed text, and stream
 * and text processing built on a buffer operation. KeyFromText hashes its text and passes the
 * digest to the virtual KeyRaw. Streams and texts are cut into pieces, and each piece goes through
 * a member pointer to a virtual operation, so a derived class's override does the actual work.
 */
#include "cipher/cipher.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "cipher/base64.h"
#include "cipher/hash_component.h"
#include "platform/secure_zero.h"

namespace quillbox::cipher {

TCipher::~TCipher() {
  if (initialized_) WipeKey();
}

void TCipher::KeyRaw(const void*, std::uint32_t sizeBits, const std::uint8_t*) {
  // The old key goes before the size check, so a rejected size leaves the cipher not keyed.
  if (initialized_) WipeKey();
  // Unsigned on purpose: the base class's -1 admits every size.
  const auto maxBits = static_cast<std::uint32_t>(GetMaxKeySize());
  if (sizeBits == 0 || sizeBits % 4 != 0 || sizeBits > maxBits) throw ECipher(kInvalidKeySize);
  initialized_ = true;
}

void TCipher::KeyFromText(const std::string& text, const THashClass& hashClass) {
  if (initialized_) WipeKey();
  // Declared outside the try block so that the handler can overwrite it too.
  std::vector<std::uint8_t> digest;
  try {
    const std::int32_t hashBits = hashClass.HashSize();
    digest.resize(static_cast<std::size_t>(hashBits / 8));
    {
      const std::unique_ptr<THashComponent> hash = hashClass.Create();
      hash->StartHash();
      hash->AddText(text);
      hash->FinishHash(digest.data());
    }
    const std::int32_t maxBits = GetMaxKeySize();
    // The smaller size wins: a 160-bit hash under a 256-bit maximum keys with 160 bits, a 512-bit
    // hash with only its first 256.
    KeyRaw(digest.data(), static_cast<std::uint32_t>(std::min(maxBits, hashBits)), nullptr);
  } catch (...) {
    platform::secure_fill(digest.data(), digest.size(), 0xFF);
    // One message for every failure here (KeyRaw has left the cipher not keyed).
    throw ECipher(kDigestAllocationFailed);
  }
  platform::secure_fill(digest.data(), digest.size(), 0xFF);
}

void TCipher::WipeKey() {
  initialized_ = false;
}

void TCipher::EncipherBuffer(const void*, void*, std::uint32_t) {}

void TCipher::DecipherBuffer(const void*, void*, std::uint32_t) {}

std::uint32_t TCipher::EncipherStream(platform::Stream& source, platform::Stream& destination,
                                      std::uint32_t count) {
  return TransformStream(source, destination, count, &TCipher::EncipherBuffer);
}

std::uint32_t TCipher::DecipherStream(platform::Stream& source, platform::Stream& destination,
                                      std::uint32_t count) {
  return TransformStream(source, destination, count, &TCipher::DecipherBuffer);
}

std::uint32_t TCipher::TransformStream(platform::Stream& source, platform::Stream& destination,
                                       std::uint32_t count, BufferOp op) {
  std::array<std::uint8_t, kStreamChunk> buffer{};
  // The buffer holds plaintext on one side of every chunk; it is wiped on
  // every way out, a stream error included.
  struct Wipe {
    std::array<std::uint8_t, kStreamChunk>& bytes;
    // The guard is declared after buffer and so destroyed before it, while the bytes still exist.
    ~Wipe() { platform::secure_zero(bytes.data(), bytes.size()); }
  } wipe{buffer};

  std::uint32_t total = 0;
  const auto chunk = [&](std::uint32_t want) {
    // A read may come up short; only the bytes received are transformed, written and counted, and
    // later chunks are still requested.
    const auto got = static_cast<std::uint32_t>(source.Read(buffer.data(), want));
    total += got;
    (this->*op)(buffer.data(), buffer.data(), got);
    destination.Write(buffer.data(), got);
  };
  for (std::uint32_t i = 0; i < count / kStreamChunk; ++i) chunk(kStreamChunk);
  if (count % kStreamChunk != 0) chunk(count % kStreamChunk);
  return total;
}

std::string TCipher::EncipherText(const std::string& text) {
  return EncipherTextWith(text, &TCipher::EncipherBuffer);
}

std::string TCipher::DecipherText(const std::string& text) {
  return DecipherTextWith(text, &TCipher::DecipherBuffer);
}

std::string TCipher::EncipherTextWith(const std::string& text, BufferOp op) {
  std::string bytes(text.size(), '\0');
  TransformInPieces(text.data(), bytes.data(), bytes.size(), op);
  return Base64Encode(bytes);
}

std::string TCipher::DecipherTextWith(const std::string& text, BufferOp op) {
  // Bad text throws here, before op runs, so the chaining state has not moved.
  std::string bytes = Base64Decode(text);
  TransformInPieces(bytes.data(), bytes.data(), bytes.size(), op);
  return bytes;
}

void TCipher::TransformInPieces(const char* input, char* output, std::size_t size, BufferOp op) {
  // Fits the 32-bit size that op takes and is a multiple of 16, so a cut between pieces does not
  // split a 16-byte block and set off the partial-block rule early.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  std::size_t offset = 0;
  // The body runs once even for empty text, so a TBlockCipher128 that is not keyed still throws.
  do {
    const std::size_t n = std::min(kPiece, size - offset);
    (this->*op)(input + offset, output + offset, static_cast<std::uint32_t>(n));
    offset += n;
  } while (offset < size);
}

}  // namespace quillbox::cipher
