// The decryption verdict on arbitrary bytes. Where it claims a gzip or zlib
// stream, zlib's own wrappers (which parse the headers and check the sums
// themselves) must agree: a whole sample holds a complete, correct stream,
// and the start of a larger file decodes without error as far as it goes.
//
// Input: one byte that says whether the sample is the whole file, then the
// sample.
#include <zlib.h>

#include <cstring>

#include "containers/verdict/plaintext_check.h"
#include "fuzz_support.h"

namespace qc = quillbox::containers;
using quillbox::fuzz::Bytes;

namespace {

enum class ZlibSays { Complete, CleanSoFar, Broken };

// windowBits 15 + 16 reads a gzip member, 15 a zlib stream.
ZlibSays Inflate(const Bytes& sample, int windowBits) {
  z_stream z{};
  FUZZ_CHECK(inflateInit2(&z, windowBits) == Z_OK);
  z.next_in = const_cast<Bytef*>(sample.data());
  z.avail_in = static_cast<uInt>(sample.size());
  std::vector<Bytef> out(1 << 16);
  int rc = Z_OK;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
  } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return ZlibSays::Complete;
  return rc == Z_OK || rc == Z_BUF_ERROR ? ZlibSays::CleanSoFar : ZlibSays::Broken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > qc::kPlaintextSample + 1) return -1;
  const bool whole = (data[0] & 1) != 0;
  const Bytes sample(data + 1, data + size);
  const std::uint64_t fileSize = whole ? sample.size() : sample.size() + 1 + data[0];

  const qc::PlaintextVerdict verdict = qc::CheckPlaintext(sample, fileSize);
  const std::string_view format = qc::VerifiedFormat(sample, fileSize);
  FUZZ_CHECK((verdict == qc::PlaintextVerdict::Verified) == !format.empty());
  if (verdict == qc::PlaintextVerdict::Noise) {
    FUZZ_CHECK(sample.size() >= qc::kNoiseMinimum && !qc::IsMostlyText(sample));
  }
  if (format == "gzip" || format == "zlib") {
    const ZlibSays zlib = Inflate(sample, format == "gzip" ? 15 + 16 : 15);
    if (whole || format == "zlib") {
      FUZZ_CHECK(zlib == ZlibSays::Complete);
    } else {
      FUZZ_CHECK(zlib != ZlibSays::Broken);
    }
  }
  return 0;
}
