// Measures the wrong-password check on real files (not part of the test run):
//   random_check_measure FILE...
// For every file: whether its own first 64 KiB pass as noise (a false alarm),
// and, for files of 16 bytes or more, whether decrypting its container under
// wrong passwords is recognised.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cipher/rijndael.h"
#include "containers/random_data_check.h"
#include "containers/sealing.h"
#include "platform/memory_stream.h"

namespace qc = quillbox::containers;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kWrongPasswordsPerFile = 20;

Bytes Head(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(qc::kRandomCheckSample);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// How many of the wrong-password openings of `plain` the check recognises.
int WrongPasswordHits(const Bytes& plain, int index) {
  quillbox::cipher::TRijndael cipher;
  quillbox::platform::MemoryStream buffer, source(plain);
  qc::SealToBuffer(cipher, buffer, "the right password", source);
  const Bytes container = buffer.Bytes();
  int hits = 0;
  for (int k = 0; k < kWrongPasswordsPerFile; ++k) {
    quillbox::platform::MemoryStream sealed(container), opened;
    qc::OpenFromBuffer(cipher, sealed, "wrong " + std::to_string(index) + "/" + std::to_string(k),
                       opened);
    hits += qc::LooksLikeRandomData(opened.Bytes());
  }
  return hits;
}

}  // namespace

int main(int argc, char** argv) {
  int files = 0, falseAlarms = 0, trials = 0, hits = 0;
  for (int i = 1; i < argc; ++i) {
    const Bytes head = Head(argv[i]);
    if (head.empty()) continue;
    ++files;
    if (qc::LooksLikeRandomData(head)) {
      ++falseAlarms;
      std::printf("false alarm: %s (chi-square %.1f, of steps %.1f)\n", argv[i],
                  qc::ChiSquareUniform(head), qc::ChiSquareOfSteps(head));
    }
    if (head.size() < qc::kRandomCheckMinimum) continue;
    trials += kWrongPasswordsPerFile;
    const int found = WrongPasswordHits(head, i);
    hits += found;
    if (found < kWrongPasswordsPerFile) {
      std::printf("missed %d wrong-password openings of %s (%zu bytes)\n",
                  kWrongPasswordsPerFile - found, argv[i], head.size());
    }
  }
  std::printf("files %d, false alarms %d\n", files, falseAlarms);
  std::printf("wrong-password openings %d, recognised %d (%.3f %%)\n", trials, hits,
              trials ? 100.0 * hits / trials : 0.0);
  return 0;
}
