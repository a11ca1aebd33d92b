// The judgement on decrypted bytes. Noise comes from AES under a random key
// (what a wrong password yields), not from the check's own view of noise.
// pangram.txt.gz is pangram.txt compressed by the gzip tool (gzip -n -9).
#include <openssl/evp.h>

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "containers/format/document_text.h"
#include "containers/verdict/plaintext_check.h"
#include "test_support.h"
#include "tests/support/bytes.h"

namespace qc = quillbox::containers;
using namespace quillbox::containers::testing;
using qc::PlaintextVerdict;

namespace {

// AES-256-CTR keystream under a random key: what decrypting under a wrong
// key gives, byte for byte indistinguishable.
Bytes Noise(std::size_t size, unsigned seed) {
  const Bytes key = RandomBytes(32, seed), iv = RandomBytes(16, seed + 1);
  Bytes out(size), zeros(size);
  int n = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(ctx, out.data(), &n, zeros.data(), static_cast<int>(size));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

Bytes Join(const Bytes& head, const Bytes& tail) {
  Bytes joined = head;
  joined.insert(joined.end(), tail.begin(), tail.end());
  return joined;
}

Bytes Raw(std::string_view bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

PlaintextVerdict Check(const Bytes& whole) {
  return qc::CheckPlaintext(whole, whole.size());
}

// RFC 1950's Adler-32, written out the slow way.
std::uint32_t Adler32(const Bytes& data) {
  std::uint64_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

Bytes BigEndian32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The gzip tool's deflate data of pangram.txt, rewrapped as a zlib stream.
Bytes ZlibOfPangram() {
  const Bytes gz = Fixture("pangram.txt.gz");
  const Bytes deflate(gz.begin() + 10, gz.end() - 8);
  return Join(Join(Raw("\x78\xDA"), deflate), BigEndian32(Adler32(Fixture("pangram.txt"))));
}

// A zlib stream of one stored block, built by hand from RFC 1950/1951.
Bytes StoredZlib(const Bytes& data) {
  const auto n = static_cast<std::uint16_t>(data.size());
  Bytes stream = {0x78,
                  0x01,
                  0x01,
                  static_cast<std::uint8_t>(n),
                  static_cast<std::uint8_t>(n >> 8),
                  static_cast<std::uint8_t>(~n),
                  static_cast<std::uint8_t>(~n >> 8)};
  return Join(Join(stream, data), BigEndian32(Adler32(data)));
}

// The chance that `n` uniform random bytes are mostly text, computed exactly
// over the states of the greedy text counter. At a character boundary the
// next byte is either fresh, or known not to be a continuation byte (it
// ended a failed multi-byte sequence, whose lead and continuation bytes then
// count nothing). Values: 98 text bytes, 30 leads of 2, 16 of 3, 5 of 4.
double ChanceNoiseIsMostlyText(std::size_t n) {
  // [position][0 fresh, 1 no continuation][text bytes so far] -> probability
  std::vector<std::array<std::vector<double>, 2>> at(n + 1);
  for (auto& states : at) states.fill(std::vector<double>(n + 1));
  at[0][0][0] = 1;
  constexpr double kContinuation = 64.0 / 256;
  for (std::size_t pos = 0; pos < n; ++pos) {
    for (int state = 0; state < 2; ++state) {
      const double values = state == 0 ? 256 : 192;
      for (std::size_t text = 0; text <= pos; ++text) {
        const double p = at[pos][state][text];
        if (p == 0) continue;
        at[pos + 1][0][text + 1] += p * 98 / values;
        at[pos + 1][0][text] += p * (values - 98 - 30 - 16 - 5) / values;
        for (const auto& [leads, length] : {std::pair{30, 2}, {16, 3}, {5, 4}}) {
          const double lead = p * leads / values;
          const std::size_t room = n - pos - 1, need = length - 1;
          for (std::size_t good = 0; good <= std::min(need, room); ++good) {
            const double run = lead * std::pow(kContinuation, double(good));
            if (good == need) {
              at[pos + length][0][text + length] += run;
            } else if (good == room) {
              at[n][0][text] += run;  // the sample ends inside the sequence
            } else {
              at[pos + 1 + good][1][text] += run * (1 - kContinuation);
            }
          }
        }
      }
    }
  }
  double chance = 0;
  for (const auto& counts : at[n]) {
    for (std::size_t text = 0; text <= n; ++text) chance += text * 10 >= n * 9 ? counts[text] : 0;
  }
  return chance;
}

// The chance that n random 16-bit units open as a clean document, exactly:
// every single unit and every surrogate pair is put through the decoder
// open uses, and a clean run of units is a sequence of clean single units
// and clean pairs (an unpaired surrogate is never clean), so the chance c(n)
// of n units is s c(n-1) + d c(n-2), s and d the shares of clean units and
// pairs.
std::vector<double> ChanceNoiseOpensClean(std::size_t units) {
  double singles = 0, pairs = 0;
  std::uint8_t bytes[4];
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    bytes[0] = std::uint8_t(u), bytes[1] = std::uint8_t(u >> 8);
    singles += qc::DecodeDocumentPlaintext(bytes, 2).clean;
  }
  for (std::uint32_t high = 0xD800; high < 0xDC00; ++high) {
    for (std::uint32_t low = 0xDC00; low < 0xE000; ++low) {
      bytes[0] = std::uint8_t(high), bytes[1] = std::uint8_t(high >> 8);
      bytes[2] = std::uint8_t(low), bytes[3] = std::uint8_t(low >> 8);
      pairs += qc::DecodeDocumentPlaintext(bytes, 4).clean;
    }
  }
  const double s = singles / 65536.0, d = pairs / 4294967296.0;
  std::vector<double> chance = {1.0, s};
  while (chance.size() <= units) {
    chance.push_back(s * chance.back() + d * chance[chance.size() - 2]);
  }
  return chance;
}

}  // namespace

TEST(PlaintextCheck, TextCountsFromTheLengthWhereNoiseCannotPass) {
  // The model first: every 3-byte string, against the counter itself.
  double mostlyText = 0;
  Bytes three(3);
  for (std::uint32_t v = 0; v < (1u << 24); ++v) {
    three[0] = std::uint8_t(v), three[1] = std::uint8_t(v >> 8), three[2] = std::uint8_t(v >> 16);
    mostlyText += qc::IsMostlyText(three) ? 1.0 / (1u << 24) : 0;
  }
  EXPECT_EQ(mostlyText, ChanceNoiseIsMostlyText(3));

  const double bound = std::ldexp(1.0, -40);
  EXPECT_GE(ChanceNoiseIsMostlyText(qc::kTextMinimum - 1), bound);
  for (std::size_t n = qc::kTextMinimum; n <= 300; ++n) {
    EXPECT_LT(ChanceNoiseIsMostlyText(n), bound) << n << " bytes";
  }
  const Bytes text = TextBytes(qc::kTextMinimum);
  EXPECT_EQ(Check(text), PlaintextVerdict::Verified);
  EXPECT_EQ(Check(Bytes(text.begin(), text.end() - 1)), PlaintextVerdict::Unverified);
}

// Clean text shows a document's password right only from the length where a
// wrong password's noise opens clean with a chance below 2^-32. The model is
// checked against the decoder on random bytes (what a wrong password gives)
// at short lengths, where the chance can be seen: a 9-character document
// opens clean under about 2 wrong passwords in 7.
TEST(PlaintextCheck, DocumentsProveTheirPasswordFromTheLengthWhereNoiseCannotPass) {
  const std::vector<double> chance = ChanceNoiseOpensClean(400);
  std::mt19937_64 random(25);
  for (const std::size_t units : {1, 2, 9, 20}) {
    constexpr int kTries = 200000;
    int clean = 0;
    Bytes noise(2 * units);
    for (int k = 0; k < kTries; ++k) {
      for (auto& b : noise) b = std::uint8_t(random());
      clean += qc::DecodeDocumentPlaintext(noise.data(), noise.size()).clean;
    }
    const double expected = chance[units] * kTries;
    EXPECT_NEAR(clean, expected, 5 * std::sqrt(expected) + 1) << units << " units";
  }
  EXPECT_NEAR(chance[9], 0.285, 0.001);
  // An odd byte count never opens clean, so the minimum is a whole unit.
  const Bytes odd(3, 'a');
  EXPECT_FALSE(qc::DecodeDocumentPlaintext(odd.data(), odd.size()).clean);
  ASSERT_EQ(qc::kDocumentCleanMinimum % 2, 0u);
  const double bound = std::ldexp(1.0, -32);
  const std::size_t minimum = qc::kDocumentCleanMinimum / 2;
  EXPECT_GT(chance[minimum - 1], bound);
  for (std::size_t n = minimum; n <= 400; ++n) EXPECT_LE(chance[n], bound) << n << " units";
}

TEST(PlaintextCheck, EverySignatureIsWorthMoreThanFortyBits) {
  for (const auto& pattern : qc::StrongSignatures()) {
    EXPECT_GT(qc::PatternBits(pattern), 40.0) << pattern.format;
  }
}

TEST(PlaintextCheck, GenuineHeadersAndStreamsAreVerified) {
  const Bytes gz = Fixture("pangram.txt.gz");
  Bytes jpeg = Raw("\xFF\xD8");
  for (const auto& [marker, length] : {std::pair{0xE0, 16}, {0xDB, 67}, {0xC0, 17}, {0xC4, 31}}) {
    jpeg.insert(jpeg.end(), {0xFF, std::uint8_t(marker), 0, std::uint8_t(length)});
    jpeg.resize(jpeg.size() + length - 2, 0x11);
  }
  jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 12});
  struct Case {
    const char* what;
    Bytes sample;
    std::uint64_t fileSize;
  };
  const Case cases[] = {
      {"gzip", gz, gz.size()},
      {"gzip, start of a larger file", Bytes(gz.begin(), gz.begin() + 100), 100000},
      {"zlib, Huffman-coded", ZlibOfPangram(), ZlibOfPangram().size()},
      {"zlib, stored block", StoredZlib(Noise(300, 1)), 309},
      {"png", Join(Raw("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"), Noise(500, 2)), 516},
      {"jpeg", Join(jpeg, Noise(500, 3)), jpeg.size() + 500},
      {"pdf", Join(Raw("%PDF-1.4\n"), Noise(500, 4)), 509},
      {"zip", Join(Raw(std::string_view("PK\3\4\x14\0\0\0\x08\0", 10)), Noise(500, 5)), 510},
      {"elf",
       Join(Raw(std::string_view("\x7F"
                                 "ELF\2\1\1\0",
                                 8)),
            Noise(500, 6)),
       508},
      {"text", TextBytes(5000), 5000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qc::CheckPlaintext(c.sample, c.fileSize), PlaintextVerdict::Verified) << c.what;
  }
}

// Streams that fail their check value, break a rule of RFC 1951, or prove
// too little before the sample ends.
TEST(PlaintextCheck, StreamsThatProveTooLittleAreNotVerified) {
  Bytes gz = Fixture("pangram.txt.gz");
  gz[gz.size() - 5] ^= 1;  // CRC-32
  Bytes zlib = ZlibOfPangram();
  zlib.back() ^= 1;  // Adler-32
  Bytes cutShort = Fixture("pangram.txt.gz");
  cutShort.resize(100);  // the whole file, so the stream must end in it
  // A dynamic block whose only distance code is two bits long: an incomplete
  // code that RFC 1951 allows only as a single one-bit code. Found by fuzzing.
  const Bytes longSingleDistance =
      quillbox::testing::FromHex("780105c0010900000080a06dfe3f650200420042");
  // The start of a larger file whose gzip extra field reaches to one byte
  // before the sample's end: that byte (a stored block's header bits) decodes
  // cleanly, but proves nothing beyond the header.
  Bytes extraToTheEnd = Raw(std::string_view("\x1F\x8B\x08\x04\0\0\0\0\0\3", 10));
  extraToTheEnd.insert(extraToTheEnd.end(), {87, 0});
  extraToTheEnd.resize(100, 'x');
  extraToTheEnd.back() = 0x00;
  struct Case {
    const char* what;
    Bytes sample;
    std::uint64_t fileSize;
  };
  const Case cases[] = {
      {"gzip, CRC-32 off", gz, gz.size()},
      {"zlib, Adler-32 off", zlib, zlib.size()},
      {"gzip cut short", cutShort, cutShort.size()},
      {"zlib, single distance code of two bits", longSingleDistance, longSingleDistance.size()},
      {"gzip, extra field to the end", extraToTheEnd, 1u << 20},
  };
  for (const auto& c : cases) {
    EXPECT_NE(qc::CheckPlaintext(c.sample, c.fileSize), PlaintextVerdict::Verified) << c.what;
  }
}

// Wrong-password outputs that begin with a short or partial signature: the
// old check took each of these for a real file.
TEST(PlaintextCheck, WeakSignaturesBeforeNoiseAreNotVerified) {
  const std::string_view prefixes[] = {
      "\x78\x01",
      "\x78\x5E",
      "\x78\x9C",
      "\x78\xDA",                                          // zlib header only
      std::string_view("\x1F\x8B\x08\0\0\0\0\0\0\3", 10),  // whole gzip header
      "\x1F\x9D",
      "\xFF\xD8\xFF\xE0",
      "PK\3\4",
      "\x7F"
      "ELF",  // compress, jpeg, zip, elf
      "BZh",
      "RIFF",
      "ID3",
      "OggS",
      "GIF8",
      "II*",
      "\x28\xB5\x2F\xFD"};
  for (unsigned seed = 0; seed < 40; ++seed) {
    for (std::string_view prefix : prefixes) {
      Bytes noise = Noise(4096, seed * 100);
      std::copy(prefix.begin(), prefix.end(), noise.begin());
      EXPECT_NE(Check(noise), PlaintextVerdict::Verified) << prefix;
    }
    Bytes crlf = Noise(4096, seed * 100 + 1);
    crlf[2] = '\r', crlf[3] = '\n';
    EXPECT_NE(Check(crlf), PlaintextVerdict::Verified) << "CR LF at 2";
  }
}

// The deflate verifier's own share: with a valid header forced in front,
// noise must still never pass, whether the sample is the whole file (the
// stream must end with a matching check value) or only the start of one (it
// must decode cleanly to the sample's end).
TEST(PlaintextCheck, DeflateStructureRejectsNoiseBehindAValidHeader) {
  const Bytes gzipHeader = Raw(std::string_view("\x1F\x8B\x08\0\0\0\0\0\0\3", 10));
  const Bytes zlibHeader = Raw("\x78\x9C");
  const int trials = 100000;
  const Bytes noise = Noise(trials * 8 + 4096, 9);
  std::mt19937 rng(5);
  int verified = 0;
  for (int i = 0; i < trials; ++i) {
    const bool whole = i % 2 == 0;
    const std::size_t size = whole ? 16 + rng() % 1024 : 4096;
    Bytes sample = i % 4 < 2 ? gzipHeader : zlibHeader;
    sample.insert(sample.end(), noise.begin() + i * 8, noise.begin() + i * 8 + size);
    if (i % 4 == 1) {
      // An extra field that leaves less deflate data than the check needs.
      const std::size_t left = 1 + rng() % (qc::kGzipCleanDeflateMinimum - 1);
      const std::size_t extra = sample.size() - 12 - left;
      sample[3] = 0x04;
      sample[10] = static_cast<std::uint8_t>(extra);
      sample[11] = static_cast<std::uint8_t>(extra >> 8);
    }
    verified +=
        qc::CheckPlaintext(sample, whole ? sample.size() : 1u << 20) == PlaintextVerdict::Verified;
  }
  EXPECT_EQ(verified, 0);
}

TEST(PlaintextCheck, NoiseIsRecognisedAsBefore) {
  std::mt19937 rng(11);
  int missed = 0;
  const int trials = 20000;
  for (int i = 0; i < trials; ++i) {
    const std::size_t size = 16 + rng() % (i % 50 == 0 ? 65536 : 512);
    missed += Check(Noise(size, static_cast<unsigned>(i))) != PlaintextVerdict::Noise;
  }
  // At least 99.9 % must be caught; the check's own misses are about 1 in 10^4.
  EXPECT_LE(missed, trials / 1000);
}

TEST(PlaintextCheck, ShortOutputsAreUnverified) {
  for (std::size_t size = 1; size < qc::kNoiseMinimum; ++size) {
    for (unsigned seed = 0; seed < 20; ++seed) {
      EXPECT_EQ(Check(Noise(size, seed)), PlaintextVerdict::Unverified) << size;
    }
  }
  EXPECT_EQ(Check(ToBytes("hello")), PlaintextVerdict::Unverified);
}

TEST(PlaintextCheck, RealKindsOfDataAreNotNoise) {
  Bytes counters;
  for (std::uint32_t i = 0; counters.size() < 4096; ++i) {
    for (int k = 0; k < 4; ++k) counters.push_back(static_cast<std::uint8_t>((i * 7) >> (8 * k)));
  }
  Bytes ordered;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) ordered.push_back(static_cast<std::uint8_t>(b));
  }
  const std::pair<const char*, Bytes> cases[] = {
      {"every byte value in order", ordered},
      {"ASCII text", TextBytes(5000)},
      {"UTF-8 text", ToBytes(std::string(200, ' ') + "Gr\xC3\xBC\xC3\x9F"
                                                     "e \xF0\x9F\x91\x8B")},
      {"UTF-16 text", ToBytes(reference::Utf16Le(u"some UTF-16 text without a mark"))},
      {"zeros", Bytes(4096, 0)},
      {"little-endian counters", counters},
      {"zstd", Join(Raw("\x28\xB5\x2F\xFD"), Noise(4096, 5))},
  };
  for (const auto& [what, sample] : cases)
    EXPECT_NE(Check(sample), PlaintextVerdict::Noise) << what;
}
