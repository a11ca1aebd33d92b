#include "containers/plaintext_check.h"

#include <array>
#include <cmath>
#include <optional>

namespace quillbox::containers {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

template <int Lo, int Hi, int Step>
inline constexpr auto kRangeStorage = [] {
  std::array<char, (Hi - Lo) / Step + 1> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<char>(Lo + Step * static_cast<int>(i));
  }
  return values;
}();
// The byte values Lo, Lo + Step, ... up to Hi, as a position's set.
template <int Lo, int Hi, int Step = 1>
inline constexpr std::string_view kRange{kRangeStorage<Lo, Hi, Step>.data(),
                                         kRangeStorage<Lo, Hi, Step>.size()};
inline constexpr std::string_view kAny = kRange<0, 255>;
inline constexpr std::string_view kZero{"\0", 1};

// Every signature here is matched by uniform random bytes with probability
// 2^-bits, bits = sum over positions of log2(256 / allowed values):
//   png, cabinet, ar, ole, wasm 64 (8 fixed bytes); sqlite 128; xz, 7z, rar,
//   ogg (version 0, first page) 48 (6 fixed); pdf 48 + 7 ("1" or "2") + 4.7
//   (digit) = 59.7; gif 40 + 7 ("7" or "9") = 47; elf 32 + 7 (class) + 7
//   (byte order) + 8 (version 1) = 54; zip local header 32 + 2 (version
//   needed <= 63) + 8 (its high byte 0) + 4.8 (9 methods) + 8 = 54.8; fonts
//   (sfnt 1.0, OTTO, true) 4 x 6.4 + 8 + 2 (1..63 tables) + 6.4 + 5.7
//   (search range) + 8 + 5.4 (entry selector) = 61.1; ttc 32 + 8 + 7 + 16 = 63;
//   woff/woff2 24 + 7 + 25.6 (flavour) = 56.6; gettext mo 32 + 7 + 8 + 7 + 8
//   = 62; python 3.7+ bytecode 7 (magic high byte) + 16 (CR LF) + 6 (flags
//   0..3) + 24 = 53; bzip2 24 + 4.8 (level) + 6 x 7 (block or end magic) =
//   70.8; rpm 32 + 7 + 8 = 47; java class 32 + 7 + 7 + 8 + 2.8 (major 45..80)
//   = 56.8; iso media 24 + 2.1 (ftyp box size 16..252, a multiple of 4) + 32
//   = 58.1; matroska 32 + 1 + 32 = 65 (8-byte size: 120); flac 32 + 7 + 24
//   (stream info length 34) = 63; id3 24 + 6.4 + 8 + 4 (flags) + 4 x 1
//   (sync-safe size) = 46.4; riff 32 + 7 + 6.4 x 3 (WEBP, WAVE, AVI) = 58.2;
//   tiff 32 + 24 (first directory within 256 bytes) = 56; icon 32 + 3 (1..31
//   images) + 8 + 8 (reserved) + 7 + 8 (planes 0 or 1) + 5.2 + 8 (bits per
//   pixel) = 79.2; time zone 32 + 6 (version) + 56 (reserved) = 94. The test
//   recomputes each from the table.
const std::vector<SignaturePattern> kStrongSignatures = {
    {"png", 0, {"\x89", "P", "N", "G", "\r", "\n", "\x1A", "\n"}},
    {"gif", 0, {"G", "I", "F", "8", "79", "a"}},
    {"pdf", 0, {"%", "P", "D", "F", "-", "12", ".", kRange<'0', '9'>}},
    {"elf", 0, {"\x7F", "E", "L", "F", "\x01\x02", "\x01\x02", "\x01"}},
    {"zip",
     0,
     {"P", "K", "\x03", "\x04", kRange<0, 63>, "\0"sv, kAny, kAny,
      "\x00\x08\x09\x0C\x0E\x5D\x5F\x62\x63"sv, "\0"sv}},
    {"font",
     0,
     {"\0Ot"sv, "\x01Tr"sv, "\0Tu"sv, "\0Oe"sv, "\0"sv, kRange<1, 63>, "\0\x01\x02"sv,
      "\x00\x10\x20\x40\x80"sv, "\0"sv, kRange<0, 5>}},
    {"font collection", 0, {"t", "t", "c", "f", "\0"sv, "\x01\x02", "\0"sv, "\0"sv}},
    {"woff", 0, {"w", "O", "F", "F2", "\0Ot"sv, "\x01Tr"sv, "\0Tu"sv, "\0Oe"sv}},
    {"gettext", 0, {"\xDE", "\x12", "\x04", "\x95", "\0\x01"sv, "\0"sv, "\0\x01"sv, "\0"sv}},
    {"gettext", 0, {"\x95", "\x04", "\x12", "\xDE", "\0"sv, "\0\x01"sv, "\0"sv, "\0\x01"sv}},
    {"python bytecode", 0, {kAny, "\x0D\x0E", "\r", "\n", kRange<0, 3>, "\0"sv, "\0"sv, "\0"sv}},
    {"bzip2",
     0,
     {"B", "Z", "h", kRange<'1', '9'>, "\x31\x17", "\x41\x72", "\x59\x45", "\x26\x38", "\x53\x50",
      "\x59\x90"}},
    {"xz", 0, {"\xFD", "7", "z", "X", "Z", "\0"sv}},
    {"7z", 0, {"7", "z", "\xBC", "\xAF", "\x27", "\x1C"}},
    {"rar", 0, {"R", "a", "r", "!", "\x1A", "\x07"}},
    {"cabinet", 0, {"M", "S", "C", "F", "\0"sv, "\0"sv, "\0"sv, "\0"sv}},
    {"ar", 0, {"!", "<", "a", "r", "c", "h", ">", "\n"}},
    {"rpm", 0, {"\xED", "\xAB", "\xEE", "\xDB", "\x03\x04", "\0"sv}},
    {"ole", 0, {"\xD0", "\xCF", "\x11", "\xE0", "\xA1", "\xB1", "\x1A", "\xE1"}},
    {"sqlite",
     0,
     {"S", "Q", "L", "i", "t", "e", " ", "f", "o", "r", "m", "a", "t", " ", "3", "\0"sv}},
    {"wasm", 0, {"\0"sv, "a", "s", "m", "\x01", "\0"sv, "\0"sv, "\0"sv}},
    {"java class",
     0,
     {"\xCA", "\xFE", "\xBA", "\xBE", "\0\xFF"sv, "\0\xFF"sv, "\0"sv, kRange<45, 80>}},
    {"iso media", 0, {"\0"sv, "\0"sv, "\0"sv, kRange<16, 252, 4>, "f", "t", "y", "p"}},
    {"matroska",
     0,
     {"\x1A", "\x45", "\xDF", "\xA3", kRange<0x80, 0xFF>, "\x42", "\x86", "\x81", "\x01"}},
    {"matroska",
     0,
     {"\x1A", "\x45", "\xDF", "\xA3", "\x01", "\0"sv, "\0"sv, "\0"sv, "\0"sv, "\0"sv, "\0"sv, kAny,
      "\x42", "\x86", "\x81", "\x01"}},
    {"ogg", 0, {"O", "g", "g", "S", "\0"sv, "\x02"}},
    {"flac", 0, {"f", "L", "a", "C", "\0\x80"sv, "\0"sv, "\0"sv, "\x22"}},
    {"id3",
     0,
     {"I", "D", "3", "\x02\x03\x04", "\0"sv, kRange<0, 0xF0, 0x10>, kRange<0, 0x7F>,
      kRange<0, 0x7F>, kRange<0, 0x7F>, kRange<0, 0x7F>}},
    {"riff", 0, {"R", "I", "F", "F", kAny, kAny, kAny, kAny, "WA", "EAV", "BVI", "PE "}},
    {"tiff", 0, {"I", "I", "*", "\0"sv, kAny, "\0"sv, "\0"sv, "\0"sv}},
    {"time zone",
     0,
     {"T", "Z", "i", "f", "\x00\x32\x33\x34"sv, kZero, kZero, kZero, kZero, kZero, kZero, kZero}},
    {"icon",
     0,
     {"\0"sv, "\0"sv, "\x01", "\0"sv, kRange<1, 31>, "\0"sv, kAny, kAny, kAny, "\0"sv, "\0\x01"sv,
      "\0"sv, "\0\x01\x04\x08\x10\x18\x20"sv, "\0"sv}},
    {"tiff", 0, {"M", "M", "\0"sv, "*", "\0"sv, "\0"sv, "\0"sv, kAny}},
};

// The gzip member header (RFC 1952) up to the optional fields: magic 1F 8B
// (16 bits), method 8 (8), reserved flag bits zero (3), any time, XFL 0, 2 or
// 4 (6.4), OS 0..13 or 255 (4.1): 37.5 bits, short of the bound on its own.
// The deflate stream behind it must add the rest (see VerifiedDeflate).
const SignaturePattern kGzipHeader = {
    "gzip",
    0,
    {"\x1F", "\x8B", "\x08", kRange<0, 31>, kAny, kAny, kAny, kAny, "\0\x02\x04"sv,
     "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\xFF"sv}};

// Formats that say nothing for certain but keep a sample from being called
// noise: compressed data whose check is weaker than the bound (or missing)
// is still far likelier a real file than a wrong password.
constexpr std::string_view kFormatHints[] = {
    "\x1F\x8B\x08"sv,
    "\x1F\x9D"sv,
    "BZh"sv,
    "\xFD\x37zXZ\x00"sv,
    "\x5D\x00\x00"sv,
    "\x28\xB5\x2F\xFD"sv,
    "\x04\x22\x4D\x18"sv,
    "LZIP"sv,
    "\x89LZO"sv,
    "\x78\x01"sv,
    "\x78\x5E"sv,
    "\x78\x9C"sv,
    "\x78\xDA"sv,
    "PK\x03\x04"sv,
    "PK\x05\x06"sv,
    "PK\x07\x08"sv,
    "hsqs"sv,
    "\xFF\xD8\xFF"sv,
    "GIF8"sv,
    "RIFF"sv,
    "II*\x00"sv,
    "MM\x00*"sv,
    "\x1A\x45\xDF\xA3"sv,
    "OggS"sv,
    "fLaC"sv,
    "ID3"sv,
    "wOFF"sv,
    "wOF2"sv,
    "%PDF"sv,
    "\x7F\x45LF"sv,
    "\xCA\xFE\xBA\xBE"sv,
};

bool Matches(const SignaturePattern& pattern, const Bytes& sample) {
  if (sample.size() < pattern.offset + pattern.positions.size()) return false;
  for (std::size_t i = 0; i < pattern.positions.size(); ++i) {
    const char b = static_cast<char>(sample[pattern.offset + i]);
    if (pattern.positions[i].find(b) == std::string_view::npos) return false;
  }
  return true;
}

bool HasFormatHint(const Bytes& sample) {
  const std::string_view data(reinterpret_cast<const char*>(sample.data()), sample.size());
  if (data.size() >= 4 && data.substr(4).starts_with("ftyp")) return true;
  for (std::string_view hint : kFormatHints) {
    if (data.starts_with(hint)) return true;
  }
  return false;
}

// JPEG: SOI (FF D8, 16 bits), then a chain of marker segments whose lengths
// lead from one to the next, each starting with a fresh FF (8 bits) and one
// of 34 segment markers (2.9 bits). Three segments before the start of scan
// or the sample's end: 16 + 3 x 10.9 = 48.7 bits. Real files carry at least
// quantisation, frame and Huffman tables before the scan.
bool IsJpeg(const Bytes& s) {
  if (s.size() < 4 || s[0] != 0xFF || s[1] != 0xD8) return false;
  int segments = 0;
  for (std::size_t at = 2; at + 4 <= s.size() && s[at + 1] != 0xDA;) {
    const std::uint8_t marker = s[at + 1];
    const bool known = (marker >= 0xE0 && marker <= 0xEF) ||
                       (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8) || marker == 0xDB ||
                       marker == 0xDD || marker == 0xFE;
    const std::size_t length = std::size_t{s[at + 2]} << 8 | s[at + 3];
    if (s[at] != 0xFF || !known || length < 2) return false;
    at += 2 + length;
    ++segments;
  }
  return segments >= 3;
}

// ---- A deflate verifier (RFC 1951): decodes without keeping the output,
// beyond the 32 KiB window the back-references need, and sums it for the
// container's check value.

class Crc32 {
 public:
  void Add(std::uint8_t b) { value_ = kTable[(value_ ^ b) & 0xFF] ^ (value_ >> 8); }
  std::uint32_t Value() const { return ~value_; }

 private:
  static constexpr auto kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  std::uint32_t value_ = 0xFFFFFFFFu;
};

class Adler32 {
 public:
  void Add(std::uint8_t b) {
    a_ += b;
    if (a_ >= kModulus) a_ -= kModulus;
    b_ += a_;
    if (b_ >= kModulus) b_ -= kModulus;
  }
  std::uint32_t Value() const { return b_ << 16 | a_; }

 private:
  static constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a_ = 1, b_ = 0;
};

struct OutOfInput {};
struct Broken {};

// A canonical Huffman code as RFC 1951 3.2.2 builds it: how many codes of
// each length, and the symbols in code order.
struct Huffman {
  std::array<std::uint16_t, 16> count{};
  std::array<std::uint16_t, 288> symbol{};
};

enum class DeflateEnd {
  Ended,  // the final block ended inside the input
  RanOut  // the input ended first, all well-formed so far
};

class DeflateVerifier {
 public:
  DeflateVerifier(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Decodes until the final block ends or the input runs out; throws Broken
  // for anything RFC 1951 does not allow.
  DeflateEnd Run() {
    try {
      for (bool last = false; !last;) {
        last = Bits(1) != 0;
        switch (Bits(2)) {
          case 0:
            Stored();
            break;
          case 1:
            Fixed();
            break;
          case 2:
            Dynamic();
            break;
          default:
            throw Broken{};
        }
      }
      return DeflateEnd::Ended;
    } catch (const OutOfInput&) {
      return DeflateEnd::RanOut;
    }
  }
  // Where the byte-aligned data after the stream starts.
  std::size_t End() const { return at_; }
  std::uint32_t Crc() const { return crc_.Value(); }
  std::uint32_t Adler() const { return adler_.Value(); }
  std::uint64_t Size() const { return size64_; }

 private:
  int Bits(int need) {
    std::uint32_t value = bitBuffer_;
    while (bitCount_ < need) {
      if (at_ == size_) throw OutOfInput{};
      value |= std::uint32_t{data_[at_++]} << bitCount_;
      bitCount_ += 8;
    }
    bitBuffer_ = value >> need;
    bitCount_ -= need;
    return static_cast<int>(value & ((1u << need) - 1));
  }

  void Put(std::uint8_t b) {
    window_[size64_ & (kWindow - 1)] = b;
    ++size64_;
    crc_.Add(b);
    adler_.Add(b);
  }

  void Stored() {
    bitBuffer_ = 0;
    bitCount_ = 0;
    const int length = Bits(16), complement = Bits(16);
    if (length != (~complement & 0xFFFF)) throw Broken{};
    for (int i = 0; i < length; ++i) {
      if (at_ == size_) throw OutOfInput{};
      Put(data_[at_++]);
    }
  }

  int Decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length <= 15; ++length) {
      code |= Bits(1);
      const int count = h.count[length];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw Broken{};  // a code left out of an incomplete set
  }

  // Builds the code for `lengths`; returns how many codes are left unused
  // (0 for a complete set) and throws for an over-subscribed one.
  static int Build(Huffman& h, const std::uint8_t* lengths, int n) {
    h.count.fill(0);
    for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
    if (h.count[0] == n) return 0;
    int left = 1;
    for (int length = 1; length <= 15; ++length) {
      left = (left << 1) - h.count[length];
      if (left < 0) throw Broken{};
    }
    std::array<std::uint16_t, 16> offsets{};
    for (int length = 1; length < 15; ++length) {
      offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + h.count[length]);
    }
    for (int s = 0; s < n; ++s) {
      if (lengths[s] != 0) h.symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    return left;
  }

  void Codes(const Huffman& lengthCode, const Huffman& distanceCode) {
    static constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::uint16_t kDistanceBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      const int symbol = Decode(lengthCode);
      if (symbol < 256) {
        Put(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) return;
      if (symbol > 285) throw Broken{};
      const int length = kLengthBase[symbol - 257] + Bits(kLengthExtra[symbol - 257]);
      const int code = Decode(distanceCode);
      if (code > 29) throw Broken{};
      const std::uint64_t distance =
          kDistanceBase[code] + static_cast<std::uint64_t>(Bits(kDistanceExtra[code]));
      if (distance > size64_) throw Broken{};  // reaches back before the start
      for (int i = 0; i < length; ++i) Put(window_[(size64_ - distance) & (kWindow - 1)]);
    }
  }

  void Fixed() {
    static const auto codes = [] {
      std::array<std::uint8_t, 288 + 32> lengths{};
      for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      for (int s = 0; s < 32; ++s) lengths[288 + s] = 5;
      std::pair<Huffman, Huffman> built;
      Build(built.first, lengths.data(), 288);
      Build(built.second, lengths.data() + 288, 32);
      return built;
    }();
    Codes(codes.first, codes.second);
  }

  void Dynamic() {
    static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int lengthCount = Bits(5) + 257, distanceCount = Bits(5) + 1, codeCount = Bits(4) + 4;
    if (lengthCount > 286 || distanceCount > 30) throw Broken{};
    std::array<std::uint8_t, 320> lengths{};
    for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = static_cast<std::uint8_t>(Bits(3));
    Huffman lengthCode, distanceCode;
    if (Build(lengthCode, lengths.data(), 19) != 0) throw Broken{};  // must be complete
    for (int i = 0; i < lengthCount + distanceCount;) {
      const int symbol = Decode(lengthCode);
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      int repeat = 0;
      std::uint8_t value = 0;
      if (symbol == 16) {
        if (i == 0) throw Broken{};
        value = lengths[i - 1];
        repeat = 3 + Bits(2);
      } else {
        repeat = symbol == 17 ? 3 + Bits(3) : 11 + Bits(7);
      }
      if (i + repeat > lengthCount + distanceCount) throw Broken{};
      while (repeat-- > 0) lengths[i++] = value;
    }
    if (lengths[256] == 0) throw Broken{};  // no way to end the block
    // An incomplete set is allowed only as a single code of length one.
    const int unusedLengths = Build(lengthCode, lengths.data(), lengthCount);
    if (unusedLengths != 0 && lengthCount - lengthCode.count[0] != 1) throw Broken{};
    const int unusedDistances = Build(distanceCode, lengths.data() + lengthCount, distanceCount);
    if (unusedDistances != 0 && distanceCount - distanceCode.count[0] != 1) throw Broken{};
    Codes(lengthCode, distanceCode);
  }

  static constexpr std::size_t kWindow = 32 * 1024;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::uint64_t size64_ = 0;
  std::array<std::uint8_t, kWindow> window_{};
  Crc32 crc_;
  Adler32 adler_;
};

std::uint32_t LittleEndian32(const Bytes& s, std::size_t at) {
  return std::uint32_t{s[at]} | std::uint32_t{s[at + 1]} << 8 | std::uint32_t{s[at + 2]} << 16 |
         std::uint32_t{s[at + 3]} << 24;
}

// Where the deflate data of a gzip member starts: after the optional extra
// field, name, comment and header check, or nothing if the header is cut off
// or its check does not match.
std::optional<std::size_t> GzipDataStart(const Bytes& s) {
  const std::uint8_t flags = s[3];
  std::size_t at = 10;
  if (flags & 0x04) {
    if (at + 2 > s.size()) return std::nullopt;
    at += 2 + (std::size_t{s[at]} | std::size_t{s[at + 1]} << 8);
  }
  for (const std::uint8_t zeroEnded : {0x08, 0x10}) {
    if (!(flags & zeroEnded)) continue;
    while (at < s.size() && s[at] != 0) ++at;
    ++at;
  }
  if (flags & 0x02) {
    if (at + 2 > s.size()) return std::nullopt;
    Crc32 crc;
    for (std::size_t i = 0; i < at; ++i) crc.Add(s[i]);
    if ((crc.Value() & 0xFFFF) != (std::uint32_t{s[at]} | std::uint32_t{s[at + 1]} << 8)) {
      return std::nullopt;
    }
    at += 2;
  }
  if (at >= s.size()) return std::nullopt;
  return at;
}

// gzip: the 37.5-bit header, then a deflate stream that decodes cleanly.
// When the stream ends inside the sample, its CRC-32 and length (32 + 32
// bits of fresh random bytes for noise) must match: 101.5 bits. When the
// sample is only the start of a larger file (64 KiB), the stream must decode
// cleanly to the sample's end. Noise behind a valid header decodes cleanly
// through 64 bytes about 1.2 times in 10^4 (measured over 2 x 10^5 streams;
// through 128 bytes 1 in 2 x 10^5): at least 13 bits more, 50.5 in all.
bool IsGzip(const Bytes& s, std::uint64_t fileSize) {
  if (!Matches(kGzipHeader, s)) return false;
  const auto start = GzipDataStart(s);
  if (!start) return false;
  DeflateVerifier deflate(s.data() + *start, s.size() - *start);
  const DeflateEnd end = deflate.Run();
  if (end != DeflateEnd::Ended) return fileSize > s.size();
  const std::size_t trailer = *start + deflate.End();
  if (trailer + 8 > s.size()) return false;
  return LittleEndian32(s, trailer) == deflate.Crc() &&
         LittleEndian32(s, trailer + 4) == static_cast<std::uint32_t>(deflate.Size());
}

// zlib (RFC 1950): method 8, window (CINFO) at most 7, no preset dictionary
// and the header check a multiple of 31 leave 32 of 65536 header values: 11
// bits. A stream that ends inside the sample must match its Adler-32 (32
// bits of fresh random bytes for noise): 43 bits. A clean run to the end of
// the sample without the check value cannot be bounded far enough beyond
// the header's 11 bits (one random dynamic block with a complete code may
// run on for tens of kilobytes), so it proves nothing.
bool IsZlib(const Bytes& s) {
  if (s.size() < 3 || (s[0] & 0x0F) != 8 || (s[0] >> 4) > 7 || (s[1] & 0x20) != 0 ||
      (s[0] << 8 | s[1]) % 31 != 0) {
    return false;
  }
  DeflateVerifier deflate(s.data() + 2, s.size() - 2);
  if (deflate.Run() != DeflateEnd::Ended) return false;
  const std::size_t trailer = 2 + deflate.End();
  if (trailer + 4 > s.size()) return false;
  const std::uint32_t stored = std::uint32_t{s[trailer]} << 24 |
                               std::uint32_t{s[trailer + 1]} << 16 |
                               std::uint32_t{s[trailer + 2]} << 8 | s[trailer + 3];
  return stored == deflate.Adler();
}

bool Compressed(const Bytes& s, std::uint64_t fileSize, std::string_view& format) {
  try {
    if (IsGzip(s, fileSize)) {
      format = "gzip";
      return true;
    }
    if (IsZlib(s)) {
      format = "zlib";
      return true;
    }
  } catch (const Broken&) {
  }
  return false;
}

double ChiSquare(const std::array<std::uint64_t, 256>& counts, std::size_t total) {
  double sumOfSquares = 0;
  for (std::uint64_t c : counts) sumOfSquares += double(c) * double(c);
  const double n = double(total);
  return 256.0 * sumOfSquares / n - n;
}

bool LooksLikeNoise(const Bytes& sample) {
  if (sample.size() < kNoiseMinimum) return false;
  if (IsMostlyText(sample) || HasFormatHint(sample)) return false;
  // 255 degrees of freedom: mean 255, standard deviation sqrt(510) = 22.6.
  // Eight deviations keep noise in even at 16 bytes, where the statistic is
  // coarse; structured data lands far above.
  constexpr double kLimit = 255.0 + 8.0 * 22.6;
  return ChiSquareUniform(sample) < kLimit && ChiSquareOfSteps(sample) < kLimit;
}

}  // namespace

const std::vector<SignaturePattern>& StrongSignatures() {
  return kStrongSignatures;
}

double PatternBits(const SignaturePattern& pattern) {
  double bits = 0;
  for (std::string_view allowed : pattern.positions) bits += std::log2(256.0 / allowed.size());
  return bits;
}

std::size_t TextByteCount(const Bytes& s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::uint8_t b = s[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r') {
      ++count, ++i;
      continue;
    }
    const std::size_t length = b >= 0xF5 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    std::size_t k = 1;
    while (length > 0 && k < length && i + k < s.size() && (s[i + k] & 0xC0) == 0x80) ++k;
    if (length > 0 && k == length) {
      count += length;
      i += length;
    } else {
      ++i;
    }
  }
  return count;
}

bool IsMostlyText(const Bytes& sample) {
  return !sample.empty() && TextByteCount(sample) * 10 >= sample.size() * 9;
}

double ChiSquareUniform(const Bytes& sample) {
  std::array<std::uint64_t, 256> counts{};
  for (std::uint8_t b : sample) ++counts[b];
  return ChiSquare(counts, sample.size());
}

double ChiSquareOfSteps(const Bytes& sample) {
  std::array<std::uint64_t, 256> counts{};
  for (std::size_t i = 1; i < sample.size(); ++i) {
    ++counts[static_cast<std::uint8_t>(sample[i] - sample[i - 1])];
  }
  return ChiSquare(counts, sample.size() - 1);
}

std::string_view VerifiedFormat(const Bytes& sample, std::uint64_t fileSize) {
  if (sample.size() >= kTextMinimum && IsMostlyText(sample)) return "text";
  for (const auto& pattern : kStrongSignatures) {
    if (Matches(pattern, sample)) return pattern.format;
  }
  if (IsJpeg(sample)) return "jpeg";
  std::string_view format;
  if (Compressed(sample, fileSize, format)) return format;
  return {};
}

PlaintextVerdict CheckPlaintext(const Bytes& sample, std::uint64_t fileSize) {
  if (!VerifiedFormat(sample, fileSize).empty()) return PlaintextVerdict::Verified;
  if (LooksLikeNoise(sample)) return PlaintextVerdict::Noise;
  return PlaintextVerdict::Unverified;
}

}  // namespace quillbox::containers
