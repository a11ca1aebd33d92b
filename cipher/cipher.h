// The base of every symmetric cipher component: keyed / not-keyed state,
// keying from raw bytes or from a text through a hash class, key wiping, and
// the buffer, stream and text operations that derived ciphers fill in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/stream.h"

namespace quillbox::cipher {

class THashClass;

// Failures of the cipher components; carries only its message.
class ECipher : public Error {
 public:
  using Error::Error;
};

inline constexpr const char* kInvalidKeySize = "Invalid key size";
inline constexpr const char* kDigestAllocationFailed =
    "Unable to allocate sufficient memory for hash digest";

class TCipher {
 public:
  // Working buffer size of the stream operations; a multiple of every block
  // size, so chunking never changes the output.
  static constexpr std::uint32_t kStreamChunk = 8192;

  TCipher() = default;  // not keyed
  virtual ~TCipher();
  TCipher(const TCipher&) = delete;
  TCipher& operator=(const TCipher&) = delete;

  // Class-level identity: -1 / "" / -1 here, replaced by each algorithm. The
  // Get* accessors answer for the object's dynamic class.
  static std::int32_t Id() { return -1; }
  static std::string Algorithm() { return {}; }
  static std::int32_t MaxKeySize() { return -1; }  // bits; -1 admits every size
  static bool KnownAnswerTest() { return false; }
  virtual std::int32_t GetId() const { return Id(); }
  virtual std::string GetAlgorithm() const { return Algorithm(); }
  virtual std::int32_t GetMaxKeySize() const { return MaxKeySize(); }

  // Keys the cipher with `sizeBits` bits of `key`. A keyed cipher is wiped
  // first, so a failure leaves it not keyed. Raises ECipher "Invalid key size"
  // when sizeBits is 0, not a multiple of 4, or above MaxKeySize (compared
  // unsigned). `initVector` (16 bytes for 128-bit block ciphers) may be null;
  // block ciphers then derive one from the key.
  virtual void KeyRaw(const void* key, std::uint32_t sizeBits, const std::uint8_t* initVector);

  // Keys the cipher with the digest of `text`'s bytes under `hashClass`,
  // truncated to MaxKeySize bits, with no initialisation vector. Every
  // failure after the wipe is reported as ECipher "Unable to allocate
  // sufficient memory for hash digest"; the cipher is then not keyed.
  void KeyFromText(const std::string& text, const THashClass& hashClass);

  // Destroys all key material and chaining state; the cipher is not keyed.
  virtual void WipeKey();
  // Restarts the chaining from the initialisation vector (block ciphers).
  virtual void ResetChain() {}

  // Transforms `size` bytes; `input` and `output` may be the same buffer but
  // must not otherwise overlap. The chaining state carries over between calls.
  // The base leaves `output` untouched.
  virtual void EncipherBuffer(const void* input, void* output, std::uint32_t size);
  virtual void DecipherBuffer(const void* input, void* output, std::uint32_t size);

  // Moves `count` bytes from `source` to `destination` through the cipher in
  // 8192-byte chunks: count / 8192 reads of 8192 bytes, then one read of the
  // remainder. A short read does not change the plan; later reads just come
  // back empty. Returns the number of bytes read. Stream errors pass through;
  // the chain is then as far as the last completed chunk took it.
  std::uint32_t EncipherStream(platform::Stream& source, platform::Stream& destination,
                               std::uint32_t count);
  std::uint32_t DecipherStream(platform::Stream& source, platform::Stream& destination,
                               std::uint32_t count);

  // Byte string in, base64 of the same-length ciphertext out, and back. They
  // continue the current chain.
  virtual std::string EncipherText(const std::string& text);
  virtual std::string DecipherText(const std::string& text);

  bool Initialized() const { return initialized_; }

 protected:
  using BufferOp = void (TCipher::*)(const void*, void*, std::uint32_t);
  // The text operations over a chosen buffer operation.
  std::string EncipherTextWith(const std::string& text, BufferOp op);
  std::string DecipherTextWith(const std::string& text, BufferOp op);

 private:
  std::uint32_t TransformStream(platform::Stream& source, platform::Stream& destination,
                                std::uint32_t count, BufferOp op);
  // Runs `op` over any length: pieces stay below the 32-bit limit and are
  // whole blocks, so the chain continues as in one call.
  void TransformInPieces(const char* input, char* output, std::size_t size, BufferOp op);

  bool initialized_ = false;
};

}  // namespace quillbox::cipher
