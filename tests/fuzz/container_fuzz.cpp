// A whole container opened from memory under a fixed password, against the
// format rebuilt over OpenSSL: the same plaintext for every input of at
// least a salt's length, and a read error that keeps the buffer for shorter
// ones. The plaintext then goes through the verdict and the document
// decoder, as a decryption would take it.
#include "cipher/rijndael.h"
#include "containers/format/document_text.h"
#include "containers/format/keying.h"
#include "containers/format/sealing.h"
#include "containers/verdict/plaintext_check.h"
#include "fuzz_support.h"

namespace qc = quillbox::containers;
namespace qf = quillbox::fuzz;
using qf::Bytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes container(data, data + size);
  quillbox::cipher::TRijndael cipher;
  quillbox::platform::MemoryStream buffer(container), plain;
  if (size < qc::kSaltSize) {
    bool refused = false;
    try {
      qc::OpenFromBuffer(cipher, buffer, qf::kPassword, plain);
    } catch (const quillbox::platform::EStreamError&) {
      refused = true;
    }
    FUZZ_CHECK(refused && buffer.Bytes() == container && plain.Size() == 0);
    return 0;
  }
  qc::OpenFromBuffer(cipher, buffer, qf::kPassword, plain);
  const Bytes opened = plain.Bytes();

  const Bytes salt(container.end() - qc::kSaltSize, container.end());
  const Bytes cipherText(container.begin(), container.end() - qc::kSaltSize);
  const Bytes expected =
      qf::reference::Decipher(qf::reference::ContainerKey(qf::kPassword, salt), cipherText);
  FUZZ_CHECK(opened == expected);
  FUZZ_CHECK(buffer.Size() == 0);

  const Bytes sample(opened.begin(),
                     opened.begin() + std::min(opened.size(), qc::kPlaintextSample));
  qc::CheckPlaintext(sample, opened.size());
  qc::DecodeDocumentPlaintext(opened.data(), opened.size());
  return 0;
}
