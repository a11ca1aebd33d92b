// The cipher operations over streams and texts: the fixed 8192-byte chunking
// of EncipherStream / DecipherStream, the text operations in CFB 8-bit, and
// the base64 they use.
#include "cipher/base64.h"
#include "platform/memory_stream.h"
#include "tests/cipher/test_support.h"

namespace quillbox::cipher::testing {
namespace {

// A memory stream that logs the size of every Read asked of it, and can be
// made to fail once `failAfter` bytes have been written.
class RecordingStream final : public platform::Stream {
 public:
  // The tests that never call SetPosition count on a new stream starting at position 0.
  explicit RecordingStream(const Bytes& bytes = {}) : inner_(bytes) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    // The size asked for is logged before the read, not the size returned, so a read that comes
    // back short or empty still shows what was planned.
    reads.push_back(count);
    return inner_.Read(buffer, count);
  }
  void Write(const void* buffer, std::size_t count) override {
    // A write that would pass the limit is refused whole, and nothing of it is stored. The check
    // uses Size, not Position, so it counts every write as growth, which fits the appending done
    // here.
    if (inner_.Size() + count > failAfter)
      throw platform::EStreamError(platform::kStreamWriteError);
    inner_.Write(buffer, count);
  }
  std::uint64_t Position() const override { return inner_.Position(); }
  void SetPosition(std::uint64_t position) override { inner_.SetPosition(position); }
  std::uint64_t Size() const override { return inner_.Size(); }
  void SetSize(std::uint64_t size) override { inner_.SetSize(size); }
  Bytes Contents() const { return inner_.Bytes(); }

  std::vector<std::size_t> reads;
  std::uint64_t failAfter = UINT64_MAX;

 private:
  platform::MemoryStream inner_;
};

// KeyRaw takes its length in bits, so a 32-byte key gives 256. Two ciphers made here from the same
// key start in the same state, which is what lets one check the other.
std::unique_ptr<TRijndael> KeyedCipher(const Bytes& key) {
  auto cipher = std::make_unique<TRijndael>();
  cipher->KeyRaw(key.data(), static_cast<std::uint32_t>(key.size() * 8), nullptr);
  return cipher;
}

// The planned reads depend on count alone; a short source only makes later
// reads come back empty. The output equals one EncipherBuffer over the bytes
// actually read, partial-block rule included.
TEST(CipherStream, ChunkingAndShortSources) {
  struct Case {
    std::uint32_t count;
    std::size_t available;
    std::vector<std::size_t> reads;
  };
  // With a count of 30000, three reads of 8192 make 24576 and leave 5424. In the last case the
  // source has 10004 bytes: the second read gets only 1812, yet the third still asks for 20000 -
  // 16384 = 3616 and gets nothing.
  const Case cases[] = {
      {0, 100, {}},
      {8192, 9000, {8192}},
      {8193, 9000, {8192, 1}},
      {30000, 30000, {8192, 8192, 8192, 5424}},
      {200, 100, {200}},
      {20000, 10004, {8192, 8192, 3616}},
  };
  std::mt19937 rng(1);
  const Bytes key = RandomBytes(rng, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const Bytes plain = RandomBytes(rng, c.available);
    RecordingStream source(plain), destination;
    auto cipher = KeyedCipher(key);
    const std::uint32_t total = cipher->EncipherStream(source, destination, c.count);

    // The return value is the number of bytes really moved, so a short source gives 10004 rather
    // than the 20000 asked for.
    const std::size_t moved = std::min<std::size_t>(c.count, c.available);
    EXPECT_EQ(moved, total);
    EXPECT_EQ(c.reads, source.reads);
    Bytes expected(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(moved));
    auto reference = KeyedCipher(key);
    // One call over all the bytes stands for no chunking at all. The outputs agree only if the
    // cipher carries its state from one 8192-byte chunk to the next.
    reference->EncipherBuffer(expected.data(), expected.data(), static_cast<std::uint32_t>(moved));
    EXPECT_EQ(expected, destination.Contents());

    RecordingStream back(destination.Contents()), recovered;
    // Enciphering has moved this object's chain on, so it is keyed again to decipher from the
    // start. The count passed below is again the full one, which puts deciphering through the
    // short-source cases too.
    reference->KeyRaw(key.data(), 256, nullptr);
    EXPECT_EQ(moved, reference->DecipherStream(back, recovered, c.count));
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(moved)),
              recovered.Contents());
  }
}

// Neither stream is repositioned: the operation starts where each stream is.
TEST(CipherStream, WorksFromTheCurrentPositions) {
  std::mt19937 rng(2);
  const Bytes key = RandomBytes(rng, 32);
  const Bytes plain = RandomBytes(rng, 300);
  // The destination already holds 10 bytes, and its position is set just behind them, so the
  // output must be appended and leave them as they are.
  RecordingStream source(plain), destination(Bytes(10, 0x77));
  source.SetPosition(100);
  destination.SetPosition(10);
  KeyedCipher(key)->EncipherStream(source, destination, 150);

  Bytes expected(plain.begin() + 100, plain.begin() + 250);
  KeyedCipher(key)->EncipherBuffer(expected.data(), expected.data(), 150);
  // The prefix goes in after the enciphering, because those 10 bytes must come out unchanged.
  expected.insert(expected.begin(), 10, 0x77);
  EXPECT_EQ(expected, destination.Contents());
  // 100 + 150 = 250: nothing is read ahead, although the source goes on to 300.
  EXPECT_EQ(250u, source.Position());
}

// The first chunk fits (8192 is under 10000), while the second would make 16384 and is refused.
// The stream's own exception must reach the caller, and the chunk already written stays in the
// destination.
TEST(CipherStream, WriteFailurePassesThrough) {
  std::mt19937 rng(3);
  RecordingStream source(RandomBytes(rng, 20000)), destination;
  destination.failAfter = 10000;
  auto cipher = KeyedCipher(RandomBytes(rng, 32));
  try {
    cipher->EncipherStream(source, destination, 20000);
    ADD_FAILURE() << "no error";
  } catch (const platform::EStreamError& e) {
    EXPECT_STREQ(platform::kStreamWriteError, e.what());
  }
  EXPECT_EQ(8192u, destination.Size());
}

// RFC 4648, section 10.
TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(encoded, Base64Encode(std::string(plain)));
    EXPECT_EQ(plain, Base64Decode(encoded));
  }
}

// The 256 byte values are 85 groups of three and one byte over, so the round trip covers padding
// as well as every byte value.
TEST(Base64, DecodingEdges) {
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
  EXPECT_EQ(all, Base64Decode(Base64Encode(all)));
  EXPECT_EQ("foo", Base64Decode("Zm9vYg")) << "an incomplete last group is ignored";
  EXPECT_EQ("foo", Base64Decode("Zm9vY"));
  // In turn: a character outside the alphabet, a blank, and padding in the first and second place
  // of a group. Unlike a short last group, these are errors.
  for (const char* bad : {"Zm9*", "Zm 9", "=m9v", "Z=9v"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Base64Decode(bad), ECipher);
  }
}

// The text operations always work in CFB 8-bit and continue the chain.
TEST(CipherText, AlwaysCfb8AndContinuesTheChain) {
  std::mt19937 rng(4);
  const Bytes key = RandomBytes(rng, 32);
  const std::string text = "Text with \xC3\xA4 and a \0 byte inside" + std::string(40, 'x');

  auto expected = KeyedCipher(key);
  std::string first(text.size(), '\0'), second(text.size(), '\0');
  // Two calls on one object give different bytes for the same text, since the second starts from
  // the chain the first left behind.
  expected->EncipherCFB8bit(text.data(), first.data(), static_cast<std::uint32_t>(text.size()));
  expected->EncipherCFB8bit(text.data(), second.data(), static_cast<std::uint32_t>(text.size()));

  auto cipher = KeyedCipher(key);
  // Another mode is chosen on purpose: if the text operations followed it, the results would
  // differ from the CFB 8-bit ones above.
  cipher->SetCipherMode(cmCTR);
  EXPECT_EQ(Base64Encode(first), cipher->EncipherText(text));
  EXPECT_EQ(Base64Encode(second), cipher->EncipherText(text));
  EXPECT_EQ("", cipher->EncipherText(""));

  // Deciphering has to start from the same chain as the first text did, and take the texts in the
  // order they were enciphered.
  cipher->ResetChain();
  EXPECT_EQ(text, cipher->DecipherText(Base64Encode(first)));
  EXPECT_EQ(text, cipher->DecipherText(Base64Encode(second)));
}

// The base class keys with any non-zero multiple of 4 bits and transforms
// nothing.
TEST(CipherBase, AcceptsAnySizeAndLeavesBuffersAlone) {
  TCipher cipher;
  EXPECT_EQ(-1, cipher.GetId());
  EXPECT_EQ("", cipher.GetAlgorithm());
  EXPECT_EQ(-1, cipher.GetMaxKeySize());
  EXPECT_FALSE(TCipher::KnownAnswerTest());
  const Bytes key(16, 1);
  // These run from the smallest multiple of 4 to the largest that 32 bits can hold. The key buffer
  // has only 16 bytes, so the loop depends on the base class not reading the key by the size
  // given.
  for (std::uint32_t bits : {4u, 1024u, 0xFFFFFFFCu}) {
    cipher.KeyRaw(key.data(), bits, nullptr);
    EXPECT_TRUE(cipher.Initialized()) << bits;
  }
  // A refused size also drops the key set before: the loop above left the cipher initialized, and
  // it must not be so after the first throw.
  for (std::uint32_t bits : {0u, 6u}) {
    EXPECT_THROW(cipher.KeyRaw(key.data(), bits, nullptr), ECipher) << bits;
    EXPECT_FALSE(cipher.Initialized());
  }
  cipher.KeyRaw(key.data(), 128, nullptr);
  const Bytes input(20, 0xAB);
  // The output starts with a different fill from the input, so even a plain copy would be noticed.
  Bytes output(20, 0xCD);
  cipher.EncipherBuffer(input.data(), output.data(), 20);
  cipher.DecipherBuffer(input.data(), output.data(), 20);
  EXPECT_EQ(Bytes(20, 0xCD), output);
  // As nothing is transformed, the result is the encoding of three zero bytes, not of "abc".
  EXPECT_EQ(Base64Encode(std::string(3, '\0')), cipher.EncipherText("abc"));
  cipher.WipeKey();
  EXPECT_FALSE(cipher.Initialized());
}

}  // namespace
}  // namespace quillbox::cipher::testing
