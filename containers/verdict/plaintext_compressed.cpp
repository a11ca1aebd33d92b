#include "containers/verdict/plaintext_compressed.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>

#include "containers/verdict/plaintext_signatures.h"

namespace quillbox::containers {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Inflater {
 public:
  Inflater() {
    // Negative window bits: raw deflate data, the wrappers are checked here.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& operator*() { return stream_; }

 private:
  z_stream stream_{};
};

std::uint32_t LittleEndian32(const Bytes& s, std::size_t at) {
  return std::uint32_t{s[at]} | std::uint32_t{s[at + 1]} << 8 | std::uint32_t{s[at + 2]} << 16 |
         std::uint32_t{s[at + 3]} << 24;
}

std::uint32_t BigEndian32(const Bytes& s, std::size_t at) {
  return std::uint32_t{s[at]} << 24 | std::uint32_t{s[at + 1]} << 16 |
         std::uint32_t{s[at + 2]} << 8 | s[at + 3];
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
    const auto crc = crc32(crc32(0, Z_NULL, 0), s.data(), static_cast<uInt>(at));
    if ((crc & 0xFFFF) != (std::uint32_t{s[at]} | std::uint32_t{s[at + 1]} << 8)) {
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
// sample is only the start of a larger file (64 KiB), the deflate data in it
// must decode cleanly to the sample's end and be at least
// kGzipCleanDeflateMinimum bytes long, however far the optional fields
// reach. Random bytes decode cleanly as deflate data through 64 bytes about
// 1.7 times in 10^4 (measured with zlib's inflate over 10^6 streams by
// plaintext_check_measure --deflate; through 128 bytes 3 in 10^6): at least
// 12.5 bits more, 50 in all.
bool IsGzip(const Bytes& s, std::uint64_t fileSize) {
  if (!MatchesSignature(GzipHeaderSignature(), s)) return false;
  const auto start = GzipDataStart(s);
  if (!start) return false;
  const DeflateRun run = InflateRaw(s.data() + *start, s.size() - *start);
  switch (run.end) {
    case DeflateRun::End::Broken:
      return false;
    case DeflateRun::End::RanOut:
      return fileSize > s.size() && s.size() - *start >= kGzipCleanDeflateMinimum;
    case DeflateRun::End::Ended:
      break;
  }
  const std::size_t trailer = *start + run.consumed;
  if (trailer + 8 > s.size()) return false;
  return LittleEndian32(s, trailer) == run.crc &&
         LittleEndian32(s, trailer + 4) == static_cast<std::uint32_t>(run.size);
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
  const DeflateRun run = InflateRaw(s.data() + 2, s.size() - 2);
  if (run.end != DeflateRun::End::Ended) return false;
  const std::size_t trailer = 2 + run.consumed;
  return trailer + 4 <= s.size() && BigEndian32(s, trailer) == run.adler;
}

}  // namespace

DeflateRun InflateRaw(const std::uint8_t* data, std::size_t size) {
  // Only the sums of the output are kept; a sample that expands a
  // thousandfold passes through this one buffer.
  std::vector<Bytef> out(32 * 1024);
  Inflater inflater;
  z_stream& z = *inflater;
  DeflateRun run;
  run.crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  run.adler = static_cast<std::uint32_t>(adler32(0, Z_NULL, 0));
  // zlib counts input in uInt; hand it over in pieces it can count.
  std::size_t given = 0;
  for (;;) {
    if (z.avail_in == 0 && given < size) {
      const std::size_t piece = std::min<std::size_t>(size - given, UINT_MAX);
      // zlib only reads through next_in; its type predates const.
      z.next_in = const_cast<Bytef*>(data + given);
      z.avail_in = static_cast<uInt>(piece);
      given += piece;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const auto produced = static_cast<uInt>(out.size() - z.avail_out);
    run.crc = static_cast<std::uint32_t>(crc32(run.crc, out.data(), produced));
    run.adler = static_cast<std::uint32_t>(adler32(run.adler, out.data(), produced));
    run.size += produced;
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc == Z_STREAM_END) {
      run.end = DeflateRun::End::Ended;
      run.consumed = given - z.avail_in;
      return run;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) return run;  // Broken
    // Output room left over with no input to come: the data ran out.
    if (z.avail_in == 0 && given == size && z.avail_out != 0) {
      run.end = DeflateRun::End::RanOut;
      return run;
    }
  }
}

std::string_view CompressedFormat(const Bytes& sample, std::uint64_t fileSize) {
  if (IsGzip(sample, fileSize)) return "gzip";
  if (IsZlib(sample)) return "zlib";
  return {};
}

}  // namespace quillbox::containers
