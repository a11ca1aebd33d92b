// Measures our cipher, hash and key-derivation code against OpenSSL's
// libcrypto on the same buffers in the same run. Informative lines come
// first; the last lines are "name ratio", our throughput over OpenSSL's.
//
//   quillbox_bench             every figure with the fastest paths
//   quillbox_bench --portable  aes256-cbc-encrypt-portable only; run it with
//                              OPENSSL_ia32cap=~0x200020200000000 in the
//                              environment so OpenSSL takes its table code too
//
// QUILLBOX_NO_VAES=1 in the environment measures the 128-bit AES-NI path on a
// processor that has VAES; the first line says which paths run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/figures.h"
#include "cipher/rijndael_kernels.h"
#include "platform/cpu_features.h"
#include "platform/sha_compress.h"

namespace qb = quillbox::bench;
namespace qp = quillbox::platform;

namespace quillbox::bench {

Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  return bytes;
}

void RequireSame(bool same, const char* what) {
  if (same) return;
  std::fprintf(stderr, "error: %s: our output differs from OpenSSL's\n", what);
  std::exit(1);
}

}  // namespace quillbox::bench

namespace {

void PrintImplementations() {
  std::printf("implementations: AES %s, SHA-256 %s, SHA-1 %s\n",
              quillbox::cipher::rijndael::SelectKernels().name,
              qp::Sha256ImplementationName(qp::SelectSha256Compress()),
              qp::Sha1ImplementationName(qp::SelectSha1Compress()));
  const char* mask = std::getenv("OPENSSL_ia32cap");
  std::printf("OpenSSL capability mask: %s\n", mask != nullptr ? mask : "(none)");
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr, "usage: quillbox_bench [--portable]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) return Usage();
  const bool portable = argc == 2;
  if (portable && std::strcmp(argv[1], "--portable") != 0) return Usage();

  std::vector<qb::Figure> figures;
  if (portable) {
    qp::ForcePortable(true);
    PrintImplementations();
    figures.push_back(qb::AesPortableFigure());
  } else {
    PrintImplementations();
    for (const auto& f : qb::AesFigures()) figures.push_back(f);
    for (const auto& f : qb::HashFigures()) figures.push_back(f);
  }
  qb::PrintFigures(figures);
  return 0;
}
