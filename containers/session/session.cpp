// The session: encrypted text documents (opening a file's text, sealing a
// text and saving it) and the per-file operations, each run over the
// session's parts.
#include <algorithm>
#include <memory>
#include <vector>

#include "containers/session/session.h"

#include "cipher/rijndael.h"

#include "containers/files/file_decryption.h"
#include "containers/files/file_encryption.h"
#include "containers/files/file_steps.h"
#include "containers/files/leftovers.h"
#include "containers/files/output_file.h"
#include "containers/files/secure_deletion.h"
#include "containers/format/document_text.h"
#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/format/keying.h"
#include "containers/format/sealing.h"
#include "containers/session/text_loader.h"
#include "containers/verdict/plaintext_check.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/memory_lock.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {

Session::Session(Host& host, platform::FileOpener& opener)
    : RijndaelCipher(std::make_unique<cipher::TRijndael>()), host_(host), opener_(opener) {
  platform::LockMemory(RijndaelCipher.get(), sizeof(cipher::TRijndael));
}

Session::~Session() {
  platform::UnlockMemory(RijndaelCipher.get(), sizeof(cipher::TRijndael));
}

std::uint64_t Session::ContainerBufferSize() const {
  return ContainerBuffer.Size();
}

void Session::ClearContainerBuffer() {
  ContainerBuffer.Clear();
}

bool Session::CipherInitialized() const {
  return RijndaelCipher->Initialized();
}

FileOperation Session::Operation(DeviceGroup* group) {
  return {host_,           opener_,
          *RijndaelCipher, &overwriteNotes_,
          group,           group != nullptr ? &keys_ : nullptr};
}

namespace {

// An opened text's room was reserved for the longest text its plaintext could
// give, and only the text itself was ever written: wiping the whole room
// would bring in pages never used (for a large document, a pause on the
// window's thread where it goes). What lies past the text is nothing.
void WipeOpenedText(std::string& text) {
  platform::secure_zero(text.data(), text.size());
}

}  // namespace

OpenedDocument::OpenedDocument(OpenedDocument&& other) noexcept
    : text(std::move(other.text)),
      clean(other.clean),
      proven(other.proven),
      notText(std::move(other.notText)) {
  platform::secure_zero(other.text);
}

OpenedDocument& OpenedDocument::operator=(OpenedDocument&& other) noexcept {
  if (this == &other) return *this;
  WipeOpenedText(text);
  text = std::move(other.text);
  clean = other.clean;
  proven = other.proven;
  notText = std::move(other.notText);
  platform::secure_zero(other.text);
  return *this;
}

OpenedDocument::~OpenedDocument() {
  WipeOpenedText(text);
}

std::optional<OpenedDocument> Session::OpenDocument(const std::string& path) {
  OpenedDocument opened;
  if (KindOfName(path) == FileKind::Text) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    opened.notText = HasContainerLook(bytes)  ? "its bytes are an encrypted file's (random data)"
                     : !IsLosslessText(bytes) ? "its bytes are not text (not UTF-8 or UTF-16)"
                                              : "";
    opened.clean = opened.proven = opened.notText.empty();
    {
      const platform::WipedText loaded(DecodeTextBytes(bytes));
      platform::secure_zero(bytes);
      opened.text = NormaliseLineBreaks(loaded.value);
    }
    if (!opened.clean) {
      host_.Log("WARNING: " + platform::FileNameOf(path) + " is not plain text: " + opened.notText);
    }
    return opened;
  }
  if (host_.PasswordMissing()) return std::nullopt;
  if (!IsDocumentName(path)) return std::nullopt;
  // Read, deciphered and decoded a piece at a time straight into the text:
  // the container and the plaintext are never whole in memory, so the text
  // is the one large buffer the open fills.
  const std::unique_ptr<platform::File> file = OpenNamedFile(path);
  ContainerBuffer.Clear();
  const std::uint64_t size = file->Size();
  if (size == 0) return std::nullopt;
  const std::uint64_t plainSize = size - std::min(size, std::uint64_t{kSaltSize});
  DocumentDecoder decoder(plainSize);
  {
    const platform::WipedText password(host_.Password());
    OpenFromFile(
        *RijndaelCipher, *file, password.value,
        [&decoder](const std::uint8_t* data, std::size_t count) { decoder.Add(data, count); });
  }
  DecodedDocument decoded = decoder.Finish();
  opened.text = std::move(decoded.text);
  opened.clean = decoded.clean;
  opened.proven = decoded.clean && plainSize >= kDocumentCleanMinimum;
  platform::secure_zero(decoded.text);
  if (!opened.clean) {
    host_.Log("WARNING: " + platform::FileNameOf(path) +
              " did not decode as clean text. The password may be wrong.");
  }
  return opened;
}

DecodedDocument Session::DecryptBuffer() {
  {
    const platform::WipedText password(host_.Password());
    OpenInPlace(*RijndaelCipher, ContainerBuffer, password.value);
  }
  // The plaintext is decoded where it was deciphered, and the buffer that
  // holds it emptied (wiped) on every way out.
  struct Emptied {
    platform::MemoryStream& buffer;
    ~Emptied() { buffer.Clear(); }
  } emptied{ContainerBuffer};
  return DecodeDocumentPlaintext(ContainerBuffer.Data(),
                                 static_cast<std::size_t>(ContainerBuffer.Size()));
}

bool Session::SealText(const std::string& text) {
  if (text.empty()) return false;
  platform::MemoryStream plain;
  WriteDocumentPlaintext(text, plain);
  const platform::WipedText password(host_.Password());
  return SealToBuffer(*RijndaelCipher, ContainerBuffer, password.value, plain);
}

bool Session::SaveDocument(const std::string& path, const std::string& text) {
  if (!SealText(text)) return false;
  WriteBufferToFile(path);
  host_.Log("File saved as " + path);
  return true;
}

void Session::WriteBufferToFile(const std::string& path) {
  // An existing document keeps its permissions; a new one is private.
  const auto existing = platform::AttributesOf(path);
  RemoveLeftoversBeside(host_, path, opener_);
  OutputFile out(opener_, path);
  out.File().Write(ContainerBuffer.Data(), static_cast<std::size_t>(ContainerBuffer.Size()));
  out.PublishOver(platform::FreshAttributes(existing ? existing->mode : 0600));
  ContainerBuffer.SetPosition(0);
}

Outcome Session::EncryptFile(const std::string& path) {
  return containers::EncryptFile(Operation(), path);
}

Outcome Session::DecryptFile(const std::string& path, RandomLooking randomLooking) {
  return containers::DecryptFile(Operation(), path, randomLooking);
}

Outcome Session::SecureDeleteFile(const std::string& path) {
  return containers::SecureDeleteFile(Operation(), path);
}

FileTask Session::EncryptFile(const platform::Folder& folder, const std::string& name,
                              DeviceGroup& group) {
  return EncryptFileTask(Operation(&group), folder, name);
}

FileTask Session::DecryptFile(const platform::Folder& folder, const std::string& name,
                              DeviceGroup& group, RandomLooking randomLooking) {
  return DecryptFileTask(Operation(&group), folder, name, randomLooking);
}

FileTask Session::SecureDeleteFile(const platform::Folder& folder, const std::string& name,
                                   DeviceGroup& group) {
  return SecureDeleteFileTask(Operation(&group), folder, name);
}

Outcome Session::VerifyFile(const platform::Folder& folder, const std::string& name) {
  return containers::VerifyFile(Operation(), folder, name);
}

}  // namespace quillbox::containers
