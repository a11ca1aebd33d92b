// Until the window exists, `quillbox` checks that the cipher components work
// on this machine: it runs their known-answer self-tests and reports which
// implementation each one uses.
#include <array>
#include <cstdint>
#include <cstdio>

#include "cipher/rijndael.h"
#include "cipher/sha1_component.h"
#include "cipher/sha256_component.h"
#include "platform/sha_compress.h"

namespace {

bool Report(const std::string& name, bool passed) {
  std::printf("  %-10s known-answer test %s\n", name.c_str(), passed ? "passed" : "FAILED");
  return passed;
}

const char* AesPath() {
  quillbox::cipher::TRijndael probe;
  const std::array<std::uint8_t, 32> key{};
  probe.KeyRaw(key.data(), 256, nullptr);
  const char* name = probe.ImplementationName();
  probe.WipeKey();
  return name;
}

}  // namespace

int main() {
  using namespace quillbox::cipher;
  namespace qp = quillbox::platform;
  std::printf("Quillbox L V1.0 - component self-tests\n");
  bool ok = true;
  ok &= Report(TRijndael::Algorithm(), TRijndael::KnownAnswerTest());
  ok &= Report(TSha256Component::Algorithm(), TSha256Component::KnownAnswerTest());
  ok &= Report(TSha1Component::Algorithm(), TSha1Component::KnownAnswerTest());
  std::printf("  AES runs on %s, SHA-256 on %s, SHA-1 on %s\n", AesPath(),
              qp::Sha256ImplementationName(qp::SelectSha256Compress()),
              qp::Sha1ImplementationName(qp::SelectSha1Compress()));
  std::printf("%s\n", ok ? "All self-tests passed." : "Some self-tests FAILED.");
  return ok ? 0 : 1;
}
