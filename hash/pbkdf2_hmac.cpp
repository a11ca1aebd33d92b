/*
 * Derives key bytes block by block and hands them out as one continuous stream. DeriveBytes first
 * drains what an earlier call left in the buffer, then calls NextBlock until the request is met
 * and stores the unused tail. NextBlock computes the first HMAC over salt and block number, then
 * XORs in the remaining iterations, through a direct SHA-256 loop when the pad midstates are
 * available and through the general HMAC otherwise. The block index and the buffer indexes carry
 * the stream position between calls, so the order and sizes of calls decide which bytes each one
 * gets.
 */
#include "hash/pbkdf2_hmac.h"

#include <array>
#include <bit>
#include <cstring>

#include "hash/hash_exceptions.h"
#include "platform/secure_zero.h"
#include "platform/sha_compress.h"
#include "platform/wiped.h"

namespace quillbox::hash {

namespace {

constexpr std::size_t kSha256DigestSize = 32;

// Runs inside the initializer list, so a bad argument is rejected before the HMAC is built.
std::shared_ptr<IHash> Validated(std::shared_ptr<IHash> hash, std::uint32_t iterations) {
  if (!hash) throw EArgumentNilHashException("\"IHash\" instance is uninitialized");
  if (iterations == 0) throw EArgumentHashException("Iteration must be greater than zero.");
  return hash;
}

std::uint32_t ToBigEndian(std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::big) return word;
  return __builtin_bswap32(word);
}

// U_2 .. U_c of one PBKDF2 block for HMAC-SHA-256, XORed into `t`, which holds
// U_1 on entry and T_i on return. With the padded-key blocks already
// compressed (`pads`), HMAC of a 32-byte U is exactly two compressions: the
// inner one of U plus the padding of a 96-byte message, the outer one of the
// inner digest plus the same padding. Both blocks are prepared once; the loop
// only compresses and stores the resulting words in big-endian order, which is
// what the compression reads.
void IterateHmacSha256(const THMACSha256Pads& pads, std::uint32_t iterations, std::uint8_t* t) {
  const platform::Sha256CompressFn compress = platform::SelectSha256Compress();
  // Words in big-endian byte order in memory, ready to be compressed as bytes.
  alignas(16) std::array<std::uint32_t, 16> innerBlock{};
  alignas(16) std::array<std::uint32_t, 16> outerBlock{};
  // Word 8 follows the 32 message bytes, so this puts the padding's 0x80 byte at offset 32.
  innerBlock[8] = outerBlock[8] = ToBigEndian(0x80000000u);
  // The length counts the 64-byte pad block as well: 96 bytes are 768 bits. Word 14, the upper
  // half of the length, stays zero.
  innerBlock[15] = outerBlock[15] = ToBigEndian((64 + 32) * 8);
  std::memcpy(innerBlock.data(), t, kSha256DigestSize);
  alignas(16) std::array<std::uint32_t, 8> sum{};
  // The sum starts as U_1, because the loop adds only the later values.
  std::memcpy(sum.data(), t, kSha256DigestSize);
  alignas(16) std::array<std::uint32_t, 8> state{};
  const auto* innerBytes = reinterpret_cast<const std::uint8_t*>(innerBlock.data());
  const auto* outerBytes = reinterpret_cast<const std::uint8_t*>(outerBlock.data());

  // Starting at 1 accounts for U_1: 1 iteration skips the loop, and 3 iterations run it twice, for
  // U_2 and U_3.
  for (std::uint32_t j = 1; j < iterations; ++j) {
    // The compression updates the state in place, so the pad's chaining value must be reloaded
    // before each use.
    state = pads.inner.words;
    compress(state.data(), innerBytes, 1);
    for (int k = 0; k < 8; ++k) outerBlock[k] = ToBigEndian(state[k]);
    state = pads.outer.words;
    compress(state.data(), outerBytes, 1);
    for (int k = 0; k < 8; ++k) {
      // The new U becomes the next round's inner message; words 8 to 15 keep their padding. XORing
      // in memory byte order lets the sum be copied out without another swap.
      innerBlock[k] = ToBigEndian(state[k]);
      sum[k] ^= innerBlock[k];
    }
  }
  std::memcpy(t, sum.data(), kSha256DigestSize);
  platform::secure_zero(innerBlock.data(), sizeof(innerBlock));
  platform::secure_zero(outerBlock.data(), sizeof(outerBlock));
  platform::secure_zero(sum.data(), sizeof(sum));
  platform::secure_zero(state.data(), sizeof(state));
}

}  // namespace

// The HMAC is built from hash_ because the parameter has been moved from by then. If the hash is
// already an IHMAC, it is used with its own key.
TPBKDF2_HMAC::TPBKDF2_HMAC(std::shared_ptr<IHash> hash, const std::vector<std::uint8_t>& password,
                           const std::vector<std::uint8_t>& salt, std::uint32_t iterations)
    : hash_(Validated(std::move(hash), iterations)),
      hmac_(NewHMAC(hash_, password)),
      thmac_(dynamic_cast<THMAC*>(hmac_.get())),
      password_(password),
      salt_(salt),
      iterations_(iterations),
      blockSize_(hmac_->DigestLength()) {
  buffer_.assign(static_cast<std::size_t>(std::max(blockSize_, 0)), 0);
}

TPBKDF2_HMAC::~TPBKDF2_HMAC() {
  Clear();
}

void TPBKDF2_HMAC::Clear() {
  platform::secure_zero(password_);
  platform::secure_zero(salt_);
  platform::secure_zero(buffer_);
  // Equal indexes mean nothing is pending. The block index is kept, so clearing does not rewind
  // the stream.
  startIndex_ = endIndex_ = 0;
}

void TPBKDF2_HMAC::NextBlock(std::uint8_t* t) {
  // F(P, S, c, i) of RFC 8018, section 5.2: U_1 = PRF(P, S || INT(i)).
  const std::vector<std::uint8_t> blockNumber = {
      static_cast<std::uint8_t>(blockIndex_ >> 24), static_cast<std::uint8_t>(blockIndex_ >> 16),
      static_cast<std::uint8_t>(blockIndex_ >> 8), static_cast<std::uint8_t>(blockIndex_)};
  hmac_->Initialize();
  hmac_->UpdateBytes(salt_);
  hmac_->UpdateBytes(blockNumber, 0, 4);
  platform::WipedBytes u(hmac_->Final()->Bytes());
  // The caller's block holds blockSize_ bytes, so a digest of another length must not reach the
  // copy below.
  if (u.value.size() != static_cast<std::size_t>(blockSize_)) {
    throw EIndexOutOfRangeHashException("Current Index Is Out Of Range");
  }
  std::memcpy(t, u.value.data(), u.value.size());

  const THMACSha256Pads* pads = thmac_ != nullptr ? thmac_->Sha256Pads() : nullptr;
  // The first Initialize above has brought the pads up to date, which is why they are fetched only
  // now.
  if (pads != nullptr && u.value.size() == kSha256DigestSize) {
    IterateHmacSha256(*pads, iterations_, t);
  } else {
    for (std::uint32_t j = 1; j < iterations_; ++j) {
      // DigestBytes starts a fresh message each time, so each U depends only on the key and the
      // previous U.
      const auto next = hmac_->DigestBytes(u.value);
      std::memcpy(u.value.data(), next->Bytes().data(), u.value.size());
      for (std::size_t k = 0; k < u.value.size(); ++k) t[k] ^= u.value[k];
    }
  }
  // Reached only on success; an exception leaves the index on the same block.
  ++blockIndex_;
}

std::vector<std::uint8_t> TPBKDF2_HMAC::DeriveBytes(std::int32_t count) {
  if (count <= 0) {
    throw EArgumentHashException("\"(AByteCount)\" Argument must be a value greater than zero.");
  }
  platform::WipedBytes key(std::vector<std::uint8_t>(static_cast<std::size_t>(count)));
  std::int32_t offset = 0;
  const std::int32_t pending = endIndex_ - startIndex_;
  if (pending > 0) {
    const std::int32_t taken = std::min(count, pending);
    std::memcpy(key.value.data(), buffer_.data() + startIndex_, static_cast<std::size_t>(taken));
    // Bytes already handed out are erased from the buffer.
    platform::secure_zero(buffer_.data() + startIndex_, static_cast<std::size_t>(taken));
    // With 24 bytes pending, a request for 10 ends here and leaves 14. A request for exactly 24
    // goes on, resets the indexes and skips the loop.
    if (count < pending) {
      startIndex_ += count;
      return std::move(key.value);
    }
    startIndex_ = endIndex_ = 0;
    offset = pending;
  }
  if (startIndex_ != 0 && endIndex_ != 0) {
    throw EArgumentHashException("Invalid start or end index in the internal buffer");
  }

  platform::WipedBytes block(std::vector<std::uint8_t>(static_cast<std::size_t>(blockSize_)));
  while (offset < count) {
    NextBlock(block.value.data());
    const std::int32_t remainder = count - offset;
    // Strictly greater, so a last full block takes the path below with nothing left over. For 40
    // bytes with 32-byte blocks, the first block is copied whole, the second gives 8 bytes and 24
    // are buffered.
    if (remainder > blockSize_) {
      std::memcpy(key.value.data() + offset, block.value.data(), block.value.size());
      offset += blockSize_;
      continue;
    }
    std::memcpy(key.value.data() + offset, block.value.data(), static_cast<std::size_t>(remainder));
    const std::int32_t left = blockSize_ - remainder;
    if (left > 0) {
      // Both indexes are 0 here, so the tail lands at the front of the buffer and endIndex_
      // becomes its length.
      std::memcpy(buffer_.data() + startIndex_, block.value.data() + remainder,
                  static_cast<std::size_t>(left));
    }
    endIndex_ += left;
    break;
  }
  return std::move(key.value);
}

std::shared_ptr<IPBKDF2_HMAC> NewPBKDF2_HMAC(std::shared_ptr<IHash> hash,
                                             const std::vector<std::uint8_t>& password,
                                             const std::vector<std::uint8_t>& salt,
                                             std::uint32_t iterations) {
  return std::make_shared<TPBKDF2_HMAC>(std::move(hash), password, salt, iterations);
}

}  // namespace quillbox::hash
