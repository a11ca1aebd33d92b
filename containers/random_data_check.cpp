#include "containers/random_data_check.h"

#include <array>
#include <cmath>
#include <string_view>

namespace quillbox::containers {
namespace {

struct Signature {
  std::size_t offset;
  std::string_view bytes;
};

// Formats whose bodies are compressed or encrypted and so look uniform; every
// other kind of binary data fails the uniformity test on its own. Two-byte
// signatures are kept few: each lets 1 in 65536 noise samples pass.
constexpr Signature kSignatures[] = {
    {0, std::string_view("\x1F\x8B\x08", 3)},  // gzip
    {0, std::string_view("\x1F\x9D", 2)},      // compress
    {0, "BZh"},                                // bzip2
    {0, std::string_view("\xFD"
                         "7zXZ\x00",
                         6)},                      // xz
    {0, std::string_view("\x5D\x00\x00", 3)},      // lzma
    {0, std::string_view("\x28\xB5\x2F\xFD", 4)},  // zstd
    {0, std::string_view("\x04\x22\x4D\x18", 4)},  // lz4
    {0, "LZIP"},                                   // lzip
    {0, std::string_view("\x89LZO", 4)},           // lzop
    {0, std::string_view("\x78\x01", 2)},          // zlib
    {0, std::string_view("\x78\x5E", 2)},
    {0, std::string_view("\x78\x9C", 2)},
    {0, std::string_view("\x78\xDA", 2)},
    {0, std::string_view("PK\x03\x04", 4)},  // zip, jar, office
    {0, std::string_view("PK\x05\x06", 4)},
    {0, std::string_view("PK\x07\x08", 4)},
    {0, std::string_view("7z\xBC\xAF\x27\x1C", 6)},  // 7-zip
    {0, std::string_view("Rar!\x1A\x07", 6)},        // rar
    {0, "MSCF"},                                     // cabinet
    {0, "!<arch>\n"},                                // ar, deb
    {0, std::string_view("\xED\xAB\xEE\xDB", 4)},    // rpm
    {0, "hsqs"},                                     // squashfs
    {0, std::string_view("\x89PNG\r\n\x1A\n", 8)},   // png
    {0, std::string_view("\xFF\xD8\xFF", 3)},        // jpeg
    {0, "GIF8"},                                     // gif
    {0, "RIFF"},                                     // webp, wav, avi
    {0, std::string_view("II*\x00", 4)},             // tiff
    {0, std::string_view("MM\x00*", 4)},
    {4, "ftyp"},                                   // mp4, mov, heic, avif
    {0, std::string_view("\x1A\x45\xDF\xA3", 4)},  // matroska, webm
    {0, "OggS"},                                   // ogg
    {0, "fLaC"},                                   // flac
    {0, "ID3"},                                    // mp3
    {0, "wOFF"},                                   // web fonts
    {0, "wOF2"},
    {0, "%PDF"},                                                   // pdf
    {0, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},  // ole (doc, xls, msi)
    {0, std::string_view("\x7F"
                         "ELF",
                         4)},          // executables
    {0, "SQLite format 3"},            // sqlite
    {2, std::string_view("\r\n", 2)},  // python bytecode
    {0, std::string_view("\x00"
                         "asm",
                         4)},                      // webassembly
    {0, std::string_view("\xCA\xFE\xBA\xBE", 4)},  // java class
};

// Bytes of well-formed UTF-8 text: printable ASCII, tab, LF, CR, and whole
// multi-byte sequences.
std::size_t TextBytes(const std::vector<std::uint8_t>& s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::uint8_t b = s[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r') {
      ++count, ++i;
      continue;
    }
    const std::size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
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

double ChiSquare(const std::array<std::uint64_t, 256>& counts, std::size_t total) {
  double sumOfSquares = 0;
  for (std::uint64_t c : counts) sumOfSquares += double(c) * double(c);
  const double n = double(total);
  return 256.0 * sumOfSquares / n - n;
}

}  // namespace

bool IsMostlyText(const std::vector<std::uint8_t>& sample) {
  return !sample.empty() && TextBytes(sample) * 10 >= sample.size() * 9;
}

bool HasKnownSignature(const std::vector<std::uint8_t>& sample) {
  const std::string_view data(reinterpret_cast<const char*>(sample.data()), sample.size());
  for (const auto& signature : kSignatures) {
    if (data.substr(std::min(signature.offset, data.size())).starts_with(signature.bytes)) {
      return true;
    }
  }
  return false;
}

double ChiSquareUniform(const std::vector<std::uint8_t>& sample) {
  std::array<std::uint64_t, 256> counts{};
  for (std::uint8_t b : sample) ++counts[b];
  return ChiSquare(counts, sample.size());
}

double ChiSquareOfSteps(const std::vector<std::uint8_t>& sample) {
  std::array<std::uint64_t, 256> counts{};
  for (std::size_t i = 1; i < sample.size(); ++i) {
    ++counts[static_cast<std::uint8_t>(sample[i] - sample[i - 1])];
  }
  return ChiSquare(counts, sample.size() - 1);
}

bool LooksLikeRandomData(const std::vector<std::uint8_t>& sample) {
  if (sample.size() < kRandomCheckMinimum) return false;
  if (IsMostlyText(sample) || HasKnownSignature(sample)) return false;
  // 255 degrees of freedom: mean 255, standard deviation sqrt(510) = 22.6.
  // Eight deviations keep noise in even at 16 bytes, where the statistic is
  // coarse; structured data lands far above.
  constexpr double kLimit = 255.0 + 8.0 * 22.6;
  return ChiSquareUniform(sample) < kLimit && ChiSquareOfSteps(sample) < kLimit;
}

}  // namespace quillbox::containers
