// The five modes against OpenSSL, on every implementation: random keys, IVs,
// lengths and call splits, in place and out of place. OpenSSL gives the whole
// blocks of every mode and the partial blocks of CFB, OFB and CTR; the CBC
// tail and the chaining value after a partial block are built from its raw
// block operation, as the partial-block rule says: CV := E(CV), tail XOR CV.
#include <algorithm>

#include "tests/cipher/test_support.h"

namespace quillbox::cipher::testing {
namespace {

struct ModeInfo {
  TCipherMode mode;
  const char* openSsl;
  const char* name;
};

const ModeInfo kModes[] = {
    {cmCBC, "cbc", "CBC"}, {cmCFB8bit, "cfb8", "CFB8"}, {cmCFBblock, "cfb", "CFB128"},
    {cmOFB, "ofb", "OFB"}, {cmCTR, "ctr", "CTR"},
};

Bytes XorBytes(const Bytes& a, const Bytes& b) {
  Bytes out(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] ^ b[i];
  return out;
}

Bytes Block(const Bytes& data, std::size_t index) {
  return Bytes(data.begin() + static_cast<std::ptrdiff_t>(16 * index),
               data.begin() + static_cast<std::ptrdiff_t>(16 * index + 16));
}

void IncrementBy(Bytes& counter, std::size_t times) {
  while (times-- > 0) {
    for (std::size_t i = 16; i-- > 0;) {
      if (++counter[i] != 0) break;
    }
  }
}

// What one call must produce from chaining value `cv`, and the chaining value
// it must leave.
struct Expected {
  Bytes output;
  Bytes nextCv;
};

Expected Reference(const ModeInfo& m, bool encrypt, const Bytes& key, const Bytes& cv,
                   const Bytes& input) {
  const std::size_t blocks = input.size() / 16;
  const bool partial = input.size() % 16 != 0;
  const Bytes whole(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(16 * blocks));

  if (m.mode == cmCFB8bit) {
    Expected e{OpenSsl(m.openSsl, encrypt, key, cv, input), {}};
    const Bytes& ciphertext = encrypt ? e.output : input;
    Bytes shift = cv;
    shift.insert(shift.end(), ciphertext.begin(), ciphertext.end());
    e.nextCv.assign(shift.end() - 16, shift.end());
    return e;
  }
  if (m.mode == cmCTR) {
    Expected e{OpenSsl("ctr", true, key, cv, input), cv};
    IncrementBy(e.nextCv, blocks + (partial ? 1 : 0));
    return e;
  }

  Expected e;
  e.output = OpenSsl(m.openSsl, encrypt, key, cv, whole);
  // CV after the whole blocks: the last ciphertext block (CBC, CFB) or the
  // last keystream block (OFB).
  Bytes last = cv;
  if (blocks > 0) {
    const Bytes& ciphertext = encrypt ? e.output : whole;
    last = m.mode == cmOFB ? XorBytes(Block(e.output, blocks - 1), Block(whole, blocks - 1))
                           : Block(ciphertext, blocks - 1);
  }
  e.nextCv = last;
  if (partial) {
    e.nextCv = OpenSslEncryptBlock(key, last);
    const Bytes tail(input.begin() + static_cast<std::ptrdiff_t>(16 * blocks), input.end());
    const Bytes tailOut = XorBytes(tail, e.nextCv);
    e.output.insert(e.output.end(), tailOut.begin(), tailOut.end());
  }
  return e;
}

// Runs `input` through `cipher` in calls of the given sizes and compares each
// call's output and the chaining value it leaves with the reference.
void CheckCalls(TRijndael& cipher, const ModeInfo& m, bool encrypt, const Bytes& key,
                const Bytes& iv, const Bytes& input, const std::vector<std::size_t>& calls,
                bool inPlace) {
  cipher.SetInitVector(iv.data());
  cipher.SetCipherMode(m.mode);
  Bytes cv = iv;
  std::size_t offset = 0;
  for (std::size_t size : calls) {
    const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(offset),
                      input.begin() + static_cast<std::ptrdiff_t>(offset + size));
    Bytes output = inPlace ? piece : Bytes(size, 0xEE);
    const auto n = static_cast<std::uint32_t>(size);
    if (encrypt) {
      cipher.EncipherBuffer(inPlace ? output.data() : piece.data(), output.data(), n);
    } else {
      cipher.DecipherBuffer(inPlace ? output.data() : piece.data(), output.data(), n);
    }
    const Expected expected = Reference(m, encrypt, key, cv, piece);
    ASSERT_EQ(expected.output, output) << "call at offset " << offset << ", size " << size;
    Bytes actualCv(16);
    cipher.GetChainValue(actualCv.data());
    ASSERT_EQ(expected.nextCv, actualCv) << "chain after offset " << offset << ", size " << size;
    cv = expected.nextCv;
    offset += size;
  }
}

std::vector<std::size_t> RandomSplit(std::mt19937& rng, std::size_t total, bool wholeBlocks) {
  std::vector<std::size_t> calls;
  while (total > 0) {
    std::size_t size = RandomSize(rng, 0, std::min<std::size_t>(total, 100));
    if (wholeBlocks) size = std::min(total, size / 16 * 16 + 16);
    calls.push_back(size);
    total -= size;
  }
  return calls;
}

class ModesDifferential : public PerImplementation {};
QUILLBOX_PER_IMPLEMENTATION(ModesDifferential);

// Lengths 0 to 5 blocks in one call, every key size, both directions, in place
// and not.
TEST_P(ModesDifferential, SingleCallsOfEveryShortLength) {
  std::mt19937 rng(101);
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.name);
    for (std::size_t keyBytes : {16, 24, 32}) {
      const Bytes key = RandomBytes(rng, keyBytes);
      auto cipher = Keyed(key, {});
      for (std::size_t length = 0; length <= 80; ++length) {
        const Bytes iv = RandomBytes(rng, 16);
        const Bytes input = RandomBytes(rng, length);
        const bool encrypt = length % 2 == 0;
        const bool inPlace = length % 3 == 0;
        CheckCalls(*cipher, m, encrypt, key, iv, input, {length}, inPlace);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Lengths that end at every position of the widest step (sixteen blocks) and
// the next one, with and without a partial tail, so every pipeline hands its
// remainder to the single-block code at every point.
TEST_P(ModesDifferential, LengthsEndingAtEveryPipelinePosition) {
  std::mt19937 rng(505);
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.name);
    const Bytes key = RandomBytes(rng, 32);
    auto cipher = Keyed(key, {});
    for (std::size_t blocks = 6; blocks <= 40; ++blocks) {
      for (std::size_t tail : {0, 9}) {
        const std::size_t length = 16 * blocks + tail;
        const Bytes iv = RandomBytes(rng, 16);
        const Bytes input = RandomBytes(rng, length);
        CheckCalls(*cipher, m, blocks % 2 == 0, key, iv, input, {length}, blocks % 3 == 0);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Random splits: whole-block splits continue the chain as one call would; a
// split inside a block follows the partial-block rule and continues from
// E(CV) (CTR: the next counter). CFB 8-bit takes any split.
TEST_P(ModesDifferential, RandomSplitsContinueTheChain) {
  std::mt19937 rng(202);
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.name);
    for (int round = 0; round < 12; ++round) {
      const Bytes key = RandomBytes(rng, 32);
      const Bytes iv = RandomBytes(rng, 16);
      const Bytes input = RandomBytes(rng, RandomSize(rng, 1, 600));
      auto cipher = Keyed(key, {});
      const bool wholeBlocks = round % 2 == 0;
      CheckCalls(*cipher, m, round % 4 < 2, key, iv, input,
                 RandomSplit(rng, input.size(), wholeBlocks), round % 3 == 0);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A whole-block split gives the bytes of one call; this is what lets the
// stream operations work in 8192-byte chunks.
TEST_P(ModesDifferential, WholeBlockSplitEqualsOneCall) {
  std::mt19937 rng(303);
  const Bytes key = RandomBytes(rng, 32);
  const Bytes input = RandomBytes(rng, 1000);
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.name);
    auto cipher = Keyed(key, {});
    cipher->SetCipherMode(m.mode);
    Bytes once(input.size()), split(input.size());
    cipher->EncipherBuffer(input.data(), once.data(), 1000);
    cipher->ResetChain();
    cipher->EncipherBuffer(input.data(), split.data(), 160);
    cipher->EncipherBuffer(input.data() + 160, split.data() + 160, 840);
    EXPECT_EQ(once, split);
  }
}

// Megabytes in one call exercise the eight- and sixteen-block pipelines and
// their remainders; the odd length ends in a partial block.
TEST_P(ModesDifferential, LargeBuffers) {
  std::mt19937 rng(404);
  const Bytes input = RandomBytes(rng, 3 * 1024 * 1024 + 16 * 5 + 7);
  for (const ModeInfo& m : kModes) {
    SCOPED_TRACE(m.name);
    const std::size_t size = m.mode == cmCFB8bit ? 256 * 1024 + 3 : input.size();
    const Bytes piece(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(size));
    for (bool encrypt : {true, false}) {
      const Bytes key = RandomBytes(rng, encrypt ? 32 : 16);
      const Bytes iv = RandomBytes(rng, 16);
      auto cipher = Keyed(key, {});
      CheckCalls(*cipher, m, encrypt, key, iv, piece, {size}, !encrypt);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace quillbox::cipher::testing
