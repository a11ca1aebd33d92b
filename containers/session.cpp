// The session: encrypted text documents (opening a file into the editor,
// sealing the editor's text, saving it) and the per-file operations, each
// run over the session's parts.
#include <memory>
#include <vector>

#include "containers/session.h"

#include "containers/document_text.h"
#include "containers/file_decryption.h"
#include "containers/file_encryption.h"
#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/leftovers.h"
#include "containers/output_file.h"
#include "containers/sealing.h"
#include "containers/secure_deletion.h"
#include "containers/text_loader.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/memory_lock.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {

// The lock covers the bytes of the RijndaelCipher member where it lies, so it holds only while the
// Session stays at one address; the deleted copy operations see to that. The destructor must
// unlock the same address and size.
Session::Session(Host& host, platform::FileOpener& opener) : host_(host), opener_(opener) {
  platform::LockMemory(&RijndaelCipher, sizeof RijndaelCipher);
}

Session::~Session() {
  platform::UnlockMemory(&RijndaelCipher, sizeof RijndaelCipher);
}

OpenResult Session::OpenDocument(const std::string& path) {
  // Text files go first because they need no password. This path leaves lastDecodeClean_ alone, so
  // LastTextWasClean keeps speaking of the last document.
  if (IsTextFileName(path)) {
    host_.SetEditorText(NormaliseLineBreaks(LoadTextFile(path)));
    host_.SetModified(false);
    host_.UpdateTitle(path);
    return OpenResult::Loaded;
  }
  if (host_.PasswordMissing()) return OpenResult::NotLoaded;
  if (!IsDocumentName(path)) return OpenResult::NotLoaded;
  {
    // The block ends the stream's life once the container is in memory, before any deciphering
    // starts.
    platform::FileStream file(path, platform::FileMode::Read);
    ContainerBuffer.Clear();
    ContainerBuffer.Reserve(file.Size());
    CopyBuffer buffer;
    CopyBytes(file, ContainerBuffer, file.Size(), buffer);
  }
  // False here means an empty file: PlaintextToEditor returns true even for garbled text, so a
  // wrong password shows up only in lastDecodeClean_, checked below.
  if (!DecryptBufferToEditor()) return OpenResult::NotLoaded;
  // PlaintextToEditor handed over the decoded text with its line breaks as stored, so it is read
  // back and normalised here.
  host_.SetEditorText(NormaliseLineBreaks(host_.EditorText()));
  host_.UpdateTitle(path);
  if (lastDecodeClean_) return OpenResult::Loaded;
  host_.Log("WARNING: " + platform::FileNameOf(path) +
            " did not decode as clean text. The password may be wrong.");
  return OpenResult::LoadedSuspect;
}

bool Session::DecryptBufferToEditor() {
  if (ContainerBuffer.Size() == 0) return false;
  platform::MemoryStream plain;
  plain.Reserve(ContainerBuffer.Size());
  {
    // The block wipes the password copy as soon as the plaintext is out, before decoding begins.
    const platform::WipedText password(host_.Password());
    OpenFromBuffer(RijndaelCipher, ContainerBuffer, password.value, plain);
  }
  plain.SetPosition(0);
  return PlaintextToEditor(plain);
}

bool Session::PlaintextToEditor(const platform::MemoryStream& plain) {
  DecodedDocument decoded =
      DecodeDocumentPlaintext(plain.Data(), static_cast<std::size_t>(plain.Size()));
  lastDecodeClean_ = decoded.clean;
  host_.SetEditorText(decoded.text);
  // The wipe has to follow SetEditorText, which still reads this text.
  platform::secure_zero(decoded.text);
  return true;
}

// Empty text returns before ContainerBuffer is touched, so an earlier container stays in it. The
// copies of the text and the password are wiped on every way out.
bool Session::SealEditorText() {
  const platform::WipedText text(host_.EditorText());
  if (text.value.empty()) return false;
  platform::MemoryStream plain;
  WriteDocumentPlaintext(text.value, plain);
  const platform::WipedText password(host_.Password());
  return SealToBuffer(RijndaelCipher, ContainerBuffer, password.value, plain);
}

void Session::SaveDocument() {
  const std::string current = host_.CurrentFileName();
  if (!IsDocumentName(current)) host_.UpdateTitle(DocumentNameFor(current));
  if (!SaveDocumentAs(host_.CurrentFileName())) host_.Log("Error with encryption. File not saved");
}

// The modified flag is cleared only after the write has returned, so an error raised there leaves
// the text marked as unsaved.
bool Session::SaveDocumentAs(const std::string& path) {
  if (!SealEditorText()) return false;
  WriteBufferToFile(path);
  host_.Log("File saved as " + path);
  host_.SetModified(false);
  host_.UpdateTitle(path);
  return true;
}

void Session::WriteBufferToFile(const std::string& path) {
  // An existing document keeps its permissions; a new one is private.
  const auto existing = platform::AttributesOf(path);
  // Clearing leftovers comes before OutputFile is created, so the sweep cannot meet this save's
  // own temporary file.
  RemoveLeftoversBeside(host_, path, opener_);
  OutputFile out(opener_, path);
  out.File().Write(ContainerBuffer.Data(), static_cast<std::size_t>(ContainerBuffer.Size()));
  // The mode was read before this step replaces the old file: a document with 0644 stays 0644,
  // while a new one gets 0600, read and write for its owner alone.
  out.PublishOver(platform::FreshAttributes(existing ? existing->mode : 0600));
  ContainerBuffer.SetPosition(0);
}

// The containers:: prefix is needed: inside the class, the plain name finds the member overloads
// and hides the free function. Operation() lends the session's one cipher and its overwrite notes
// to each call.
Outcome Session::EncryptFile(const std::string& path) {
  return containers::EncryptFile(Operation(), path);
}

Outcome Session::DecryptFile(const std::string& path) {
  return containers::DecryptFile(Operation(), path);
}

Outcome Session::SecureDeleteFile(const std::string& path) {
  return containers::SecureDeleteFile(Operation(), path);
}

Outcome Session::EncryptFile(const platform::Folder& folder, const std::string& name) {
  return containers::EncryptFile(Operation(), folder, name);
}

Outcome Session::DecryptFile(const platform::Folder& folder, const std::string& name) {
  return containers::DecryptFile(Operation(), folder, name);
}

// Calls by folder and by path share the same overwriteNotes_, so one BeginBatch covers both forms.
Outcome Session::SecureDeleteFile(const platform::Folder& folder, const std::string& name) {
  return containers::SecureDeleteFile(Operation(), folder, name);
}

}  // namespace quillbox::containers
