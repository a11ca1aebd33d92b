// Measures the plaintext check on real files (not part of the test run):
//   plaintext_check_measure FILE...
//   plaintext_check_measure --deflate [STREAMS]
//   plaintext_check_measure --documents [PASSWORDS]
// For every file: the verdict on its own first 64 KiB (Noise is a false
// alarm), and the verdicts on its container opened under wrong passwords
// (Verified there would cost the container; it must never happen).
// With --deflate: how often random bytes decode cleanly as deflate data
// through 64 and 128 bytes (the rates the gzip check's bound rests on), and
// how often random bodies behind a valid gzip header, with and without an
// extra field reaching close to the sample's end, are verified.
// With --documents: how often a short document's container opens as clean
// text under wrong passwords (the check open uses), against the chance the
// units' model gives, and the length from which that chance is below 2^-32.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cipher/rijndael.h"
#include "containers/format/document_text.h"
#include "containers/format/sealing.h"
#include "containers/verdict/plaintext_check.h"
#include "platform/memory_stream.h"

namespace qc = quillbox::containers;
using Bytes = std::vector<std::uint8_t>;
using qc::PlaintextVerdict;

namespace {

constexpr int kWrongPasswordsPerFile = 20;

struct Head {
  Bytes bytes;
  std::uint64_t fileSize = 0;
};

Head ReadHead(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  Head head;
  head.fileSize = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);
  head.bytes.resize(qc::kPlaintextSample);
  in.read(reinterpret_cast<char*>(head.bytes.data()),
          static_cast<std::streamsize>(head.bytes.size()));
  head.bytes.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

using Tally = std::array<int, 3>;  // Verified, Unverified, Noise

// The container of `head` opened under wrong passwords; the sample is the
// whole container when the file fits in it, else its first 64 KiB standing
// for the start of the larger file.
Tally WrongPasswordVerdicts(const Head& head, int index) {
  quillbox::cipher::TRijndael cipher;
  quillbox::platform::MemoryStream buffer, source(head.bytes);
  qc::SealToBuffer(cipher, buffer, "the right password", source);
  const Bytes container = buffer.Bytes();
  Tally tally{};
  for (int k = 0; k < kWrongPasswordsPerFile; ++k) {
    quillbox::platform::MemoryStream sealed(container), opened;
    qc::OpenFromBuffer(cipher, sealed, "wrong " + std::to_string(index) + "/" + std::to_string(k),
                       opened);
    ++tally[static_cast<int>(qc::CheckPlaintext(opened.Bytes(), head.fileSize))];
  }
  return tally;
}

std::string KindOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "(none)";
  return path.substr(dot);
}

// Random bytes, the same on every run.
Bytes RandomBytes(std::mt19937_64& rng, std::size_t size) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

int MeasureDeflate(long streams) {
  std::mt19937_64 rng(17);
  long cleanThrough64 = 0, cleanThrough128 = 0, ended = 0;
  for (long i = 0; i < streams; ++i) {
    const Bytes body = RandomBytes(rng, 128);
    const auto run = qc::InflateRaw(body.data(), 64);
    if (run.end == qc::DeflateRun::End::Ended) ++ended;
    if (run.end != qc::DeflateRun::End::RanOut) continue;
    ++cleanThrough64;
    cleanThrough128 += qc::InflateRaw(body.data(), 128).end == qc::DeflateRun::End::RanOut;
  }
  std::printf(
      "random deflate data %ld: clean through 64 bytes %ld (%.2e), through 128 bytes %ld "
      "(%.2e), ended within 64 bytes %ld\n",
      streams, cleanThrough64, double(cleanThrough64) / double(streams), cleanThrough128,
      double(cleanThrough128) / double(streams), ended);
  // Samples that are the start of a larger file, behind a gzip header
  // without optional fields, and behind one whose extra field leaves less
  // deflate data than the check needs (none may pass) or 64..127 bytes
  // (these pass at the 64-byte rate above).
  const long samples = streams / 10;
  long plainVerified = 0, shortVerified = 0, longerVerified = 0;
  for (long i = 0; i < samples; ++i) {
    Bytes sample = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03};
    const Bytes body = RandomBytes(rng, 1000);
    sample.insert(sample.end(), body.begin(), body.end());
    plainVerified += qc::CheckPlaintext(sample, 1u << 20) == PlaintextVerdict::Verified;
    sample[3] = 0x04;
    for (const std::size_t least : {std::size_t{1}, qc::kGzipCleanDeflateMinimum}) {
      const std::size_t left = least + rng() % (qc::kGzipCleanDeflateMinimum - 1);
      const std::size_t extra = sample.size() - 12 - left;
      sample[10] = static_cast<std::uint8_t>(extra);
      sample[11] = static_cast<std::uint8_t>(extra >> 8);
      const bool verified = qc::CheckPlaintext(sample, 1u << 20) == PlaintextVerdict::Verified;
      (least == 1 ? shortVerified : longerVerified) += verified;
    }
  }
  std::printf(
      "random bodies behind a gzip header %ld: verified %ld; behind one whose extra field "
      "leaves under %zu bytes: verified %ld, %zu to %zu bytes: verified %ld\n",
      samples, plainVerified, qc::kGzipCleanDeflateMinimum, shortVerified,
      qc::kGzipCleanDeflateMinimum, 2 * qc::kGzipCleanDeflateMinimum - 2, longerVerified);
  return 0;
}

// The chance that n random 16-bit units open as a clean document: clean
// single units and clean surrogate pairs, counted through the decoder.
std::vector<double> ChanceNoiseOpensClean(std::size_t units) {
  double singles = 0, pairs = 0;
  std::uint8_t b[4];
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    b[0] = std::uint8_t(u), b[1] = std::uint8_t(u >> 8);
    singles += qc::DecodeDocumentPlaintext(b, 2).clean;
  }
  for (std::uint32_t high = 0xD800; high < 0xDC00; ++high) {
    for (std::uint32_t low = 0xDC00; low < 0xE000; ++low) {
      b[0] = std::uint8_t(high), b[1] = std::uint8_t(high >> 8);
      b[2] = std::uint8_t(low), b[3] = std::uint8_t(low >> 8);
      pairs += qc::DecodeDocumentPlaintext(b, 4).clean;
    }
  }
  const double s = singles / 65536.0, d = pairs / 4294967296.0;
  std::printf("clean single units %.0f of 65536, clean surrogate pairs %.0f of 2^32\n", singles,
              pairs);
  std::vector<double> chance = {1.0, s};
  while (chance.size() <= units)
    chance.push_back(s * chance.back() + d * chance[chance.size() - 2]);
  return chance;
}

int MeasureDocuments(int passwords) {
  const std::vector<double> chance = ChanceNoiseOpensClean(400);
  std::size_t minimum = 0;
  while (chance[minimum] > std::ldexp(1.0, -32)) ++minimum;
  std::printf(
      "noise opens clean with a chance of at most 2^-32 from %zu characters (%zu bytes) on"
      " (2^%.2f there, 2^%.2f one shorter); kDocumentCleanMinimum is %zu bytes\n",
      minimum, 2 * minimum, std::log2(chance[minimum]), std::log2(chance[minimum - 1]),
      qc::kDocumentCleanMinimum);
  quillbox::cipher::TRijndael cipher;
  for (const std::size_t characters : {1, 4, 9, 20, 40}) {
    std::string text(characters, 'x');
    quillbox::platform::MemoryStream plain, sealed;
    qc::WriteDocumentPlaintext(text, plain);
    plain.SetPosition(0);
    qc::SealToBuffer(cipher, sealed, "the right password", plain);
    const Bytes container = sealed.Bytes();
    int clean = 0;
    for (int k = 0; k < passwords; ++k) {
      quillbox::platform::MemoryStream in(container), opened;
      qc::OpenFromBuffer(cipher, in, "wrong " + std::to_string(k), opened);
      const Bytes bytes = opened.Bytes();
      clean += qc::DecodeDocumentPlaintext(bytes.data(), bytes.size()).clean;
    }
    std::printf("%2zu characters: clean under %d of %d wrong passwords (%.4f; model %.4f)\n",
                characters, clean, passwords, double(clean) / passwords, chance[characters]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--documents") {
    return MeasureDocuments(argc >= 3 ? std::stoi(argv[2]) : 2000);
  }
  if (argc >= 2 && std::string(argv[1]) == "--deflate") {
    return MeasureDeflate(argc >= 3 ? std::stol(argv[2]) : 1000000);
  }
  Tally own{}, wrong{}, wrongShort{};  // wrongShort: files under kNoiseMinimum bytes
  std::map<std::string, std::map<std::string, int>> verifiedBy;  // kind -> format -> files
  std::map<std::string, int> unverifiedKinds;
  for (int i = 1; i < argc; ++i) {
    const Head head = ReadHead(argv[i]);
    if (head.bytes.empty()) continue;
    const PlaintextVerdict verdict = qc::CheckPlaintext(head.bytes, head.fileSize);
    ++own[static_cast<int>(verdict)];
    if (verdict == PlaintextVerdict::Verified) {
      ++verifiedBy[KindOf(argv[i])][std::string(qc::VerifiedFormat(head.bytes, head.fileSize))];
    } else {
      ++unverifiedKinds[KindOf(argv[i]) + (verdict == PlaintextVerdict::Noise ? " (noise)" : "")];
    }
    if (verdict == PlaintextVerdict::Unverified) {
      std::printf("unverified: %s (%llu bytes)\n", argv[i],
                  static_cast<unsigned long long>(head.fileSize));
    }
    if (verdict == PlaintextVerdict::Noise) {
      std::printf("false alarm: %s (chi-square %.1f, of steps %.1f)\n", argv[i],
                  qc::ChiSquareUniform(head.bytes), qc::ChiSquareOfSteps(head.bytes));
    }
    const Tally found = WrongPasswordVerdicts(head, i);
    Tally& into = head.bytes.size() < qc::kNoiseMinimum ? wrongShort : wrong;
    for (int v = 0; v < 3; ++v) into[v] += found[v];
    if (found[0] > 0) std::printf("VERIFIED UNDER A WRONG PASSWORD: %s\n", argv[i]);
  }
  std::printf("verified by kind of file:\n");
  for (const auto& [kind, formats] : verifiedBy) {
    std::printf("  %-10s", kind.c_str());
    for (const auto& [format, n] : formats) std::printf(" %s %d", format.c_str(), n);
    std::printf("\n");
  }
  std::printf("not verified, by kind of file:\n ");
  for (const auto& [kind, n] : unverifiedKinds) std::printf(" %s %d;", kind.c_str(), n);
  const int files = own[0] + own[1] + own[2];
  const int trials = wrong[0] + wrong[1] + wrong[2];
  std::printf("\nreal files %d: verified %d, unverified %d, noise (false alarms) %d\n", files,
              own[0], own[1], own[2]);
  std::printf(
      "wrong-password openings of files of %zu bytes or more %d: noise %d (%.3f %%), "
      "unverified %d, verified %d\n",
      qc::kNoiseMinimum, trials, wrong[2], trials ? 100.0 * wrong[2] / trials : 0.0, wrong[1],
      wrong[0]);
  std::printf("wrong-password openings of shorter files %d: noise %d, unverified %d, verified %d\n",
              wrongShort[0] + wrongShort[1] + wrongShort[2], wrongShort[2], wrongShort[1],
              wrongShort[0]);
  return 0;
}
