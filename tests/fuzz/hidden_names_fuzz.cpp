// Hidden names: the trailer read from the end of any file, and the rule for
// names both ways. Input: one byte that picks the case, then the bytes.
//  - even: the bytes are a file. Whatever name its trailer yields passes the
//    rule and matches the trailer deciphered over OpenSSL.
//  - odd: the bytes are a name. The name rule's promises hold for it, and a
//    name it accepts comes back whole from the trailer that hides it, which
//    OpenSSL deciphers to the same name. The name rules of plain and
//    container paths run over it too.
#include <algorithm>
#include <string>

#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/format/hidden_names.h"
#include "fuzz_support.h"
#include "platform/utf.h"

namespace qc = quillbox::containers;
namespace qf = quillbox::fuzz;
using qf::Bytes;

namespace {

constexpr const char* kContainerPath = "/folder/{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The name inside a trailer (ciphertext + nonce + length byte), deciphered
// over OpenSSL.
std::string ReferenceName(const Bytes& block) {
  const Bytes nonce(block.end() - qc::kNonceSize, block.end());
  const Bytes cipherText(block.begin(), block.end() - qc::kNonceSize);
  const Bytes name =
      qf::reference::Decipher(qf::reference::NameKey(qf::kPassword, nonce), cipherText);
  return std::string(name.begin(), name.end());
}

void ReadAnyTrailer(const Bytes& file) {
  qf::QuietHost host;
  qf::MemoryFile open(file, kContainerPath);
  const qc::TRestoredName restored = qc::ReadContainerName(host, open, kContainerPath);
  FUZZ_CHECK(restored.GivenPath == kContainerPath);
  if (restored.NewPath.empty()) {
    FUZZ_CHECK(restored.TrailerLength == 0);
    return;
  }
  const std::string name = BaseName(restored.NewPath);
  FUZZ_CHECK(restored.NewPath == "/folder/" + name);
  FUZZ_CHECK(qc::IsRestorableName(name));
  const auto length = static_cast<std::size_t>(restored.TrailerLength);
  FUZZ_CHECK(length == std::size_t{file.back()} + 1 && length < file.size() + 1);
  FUZZ_CHECK(ReferenceName(Bytes(file.end() - length, file.end() - 1)) == name);
}

void NameBothWays(const std::string& name) {
  if (qc::IsRestorableName(name)) {
    FUZZ_CHECK(name.size() <= qc::kMaxHiddenNameLength);
    FUZZ_CHECK(name != "." && name != "..");
    FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
    FUZZ_CHECK(quillbox::platform::IsValidUtf8(name));
    FUZZ_CHECK(qc::KindOfName(name) == qc::FileKind::FileContainer);

    const Bytes trailer = qc::NameTrailer(qf::kPassword, name);
    FUZZ_CHECK(trailer.size() == name.size() + qc::kNonceSize + 1);
    FUZZ_CHECK(ReferenceName(Bytes(trailer.begin(), trailer.end() - 1)) == name);
    Bytes file = {'s', 'o', 'm', 'e', ' ', 'c', 'i', 'p', 'h', 'e', 'r', 't', 'e', 'x', 't'};
    file.insert(file.end(), trailer.begin(), trailer.end());
    qf::QuietHost host;
    qf::MemoryFile open(file, kContainerPath);
    const qc::TRestoredName restored = qc::ReadContainerName(host, open, kContainerPath);
    FUZZ_CHECK(restored.NewPath == "/folder/" + name);
    FUZZ_CHECK(restored.TrailerLength == static_cast<std::int32_t>(trailer.size()));
  }
  // The plain-name rules answer for any path without failing.
  const std::string path = "/folder/" + name;
  const qc::FileKind kind = qc::KindOfName(path);
  if (qc::IsDocumentName(path) && kind != qc::FileKind::Temporary) {
    FUZZ_CHECK(kind == qc::FileKind::Document);
  }
  if (kind == qc::FileKind::FileContainer) qc::PlainPathFor(path);
  qc::ContainerPathFor(path);
  qc::DocumentNameFor(path);
  FUZZ_CHECK(qc::Rot13(qc::Rot13(name)) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  if (data[0] % 2 == 0) {
    ReadAnyTrailer(Bytes(data + 1, data + size));
  } else {
    NameBothWays(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  }
  return 0;
}
