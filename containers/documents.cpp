// Encrypted text documents: opening a file into the editor, sealing the
// editor's text, and saving it.
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "containers/document_text.h"
#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/sealing.h"
#include "containers/session.h"
#include "containers/text_loader.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/pseudo_random.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {
namespace {

// A name for the file a save is written to before it replaces the target:
// hidden, in the target's own folder (so the rename stays on one file system).
std::string SaveStagingPath(const std::string& target) {
  // For "/home/u/a" the result is "/home/u/.quillbox-save-", ten random characters and ".tmp". A
  // target without a slash gets a bare name, which is in the current folder as well.
  platform::PseudoRandom generator;
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(10, '0');
  // sizeof counts the terminating zero of the literal, so one is taken off to leave the 36
  // characters.
  for (char& c : suffix) c = kAlphabet[generator.Below(sizeof kAlphabet - 1)];
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return folder + ".quillbox-save-" + suffix + ".tmp";
}

// The message of a creation failure, naming the file the user asked for.
std::string NameTarget(const std::string& message, const std::string& staging,
                       const std::string& target) {
  // When the staging path does not occur in the message, the message is returned unchanged.
  std::string text = message;
  const auto at = text.find(staging);
  if (at != std::string::npos) text.replace(at, staging.size(), target);
  return text;
}

}  // namespace

// Plain text files are taken first and need no password. Anything else must have a document name
// and is decrypted by way of ContainerBuffer, which loses its former contents even if the
// decryption then fails.
OpenResult Session::OpenDocument(const std::string& path) {
  if (IsTextFileName(path)) {
    host_.SetEditorText(NormaliseLineBreaks(LoadTextFile(path)));
    host_.SetModified(false);
    host_.UpdateTitle(path);
    return OpenResult::Loaded;
  }
  if (host_.PasswordMissing()) return OpenResult::NotLoaded;
  if (!IsDocumentName(path)) return OpenResult::NotLoaded;
  {
    // The scope closes the file before decryption starts, which works from ContainerBuffer alone.
    platform::FileStream file(path, platform::FileMode::Read);
    ContainerBuffer.Clear();
    CopyBuffer buffer;
    CopyBytes(file, ContainerBuffer, file.Size(), buffer);
  }
  if (!DecryptBufferToEditor()) return OpenResult::NotLoaded;
  // PlaintextToEditor has put the text into the editor with its line breaks as stored, so it is
  // read back and set again with LF only.
  host_.SetEditorText(NormaliseLineBreaks(host_.EditorText()));
  host_.UpdateTitle(path);
  // PlaintextToEditor set this flag during the decryption above. Suspect text stays in the editor;
  // only the result and the log line differ.
  if (lastDecodeClean_) return OpenResult::Loaded;
  host_.Log("WARNING: " + platform::FileNameOf(path) +
            " did not decode as clean text. The password may be wrong.");
  return OpenResult::LoadedSuspect;
}

// Opens what ContainerBuffer holds now, so the caller must fill it first. An empty buffer gives
// false and leaves the editor as it was.
bool Session::DecryptBufferToEditor() {
  if (ContainerBuffer.Size() == 0) return false;
  platform::MemoryStream plain;
  {
    // The scope ends the password copy's life before the plaintext is decoded.
    const SecretText password(host_.Password());
    OpenFromBuffer(RijndaelCipher, ContainerBuffer, password.Text(), plain);
  }
  plain.SetPosition(0);
  return PlaintextToEditor(plain);
}

// Reads the whole stream from its start, whatever its position. Both local copies of the
// plaintext, the raw bytes and the decoded string, are wiped once they have been passed on.
bool Session::PlaintextToEditor(platform::Stream& plain) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(plain.Size()));
  plain.SetPosition(0);
  plain.ReadBuffer(bytes.data(), bytes.size());
  DecodedDocument decoded = DecodeDocumentPlaintext(bytes.data(), bytes.size());
  platform::secure_zero(bytes);
  lastDecodeClean_ = decoded.clean;
  host_.SetEditorText(decoded.text);
  platform::secure_zero(decoded.text);
  return true;
}

// Leaves the sealed container in ContainerBuffer for WriteBufferToFile. Empty text is not sealed:
// it returns false, and SaveDocument then writes no file.
bool Session::SealEditorText() {
  const SecretText text(host_.EditorText());
  if (text.Text().empty()) return false;
  platform::MemoryStream plain;
  WriteDocumentPlaintext(text.Text(), plain);
  const SecretText password(host_.Password());
  return SealToBuffer(RijndaelCipher, ContainerBuffer, password.Text(), plain);
}

void Session::SaveDocument() {
  const std::string current = host_.CurrentFileName();
  if (!IsDocumentName(current)) host_.UpdateTitle(DocumentNameFor(current));
  if (!SealEditorText()) {
    host_.Log("Error with encryption. File not saved");
    return;
  }
  // Asked again, because the title update above may have given the document a new name.
  const std::string target = host_.CurrentFileName();
  // Throws when the save fails, so the lines below, which report success and clear the modified
  // state, run only once the target has been replaced.
  WriteBufferToFile(target);
  host_.Log("File saved as " + target);
  host_.SetModified(false);
  host_.UpdateTitle(target);
}

// Writes the whole container under the staging name and then renames it over the target, so a
// failure while writing leaves an existing document untouched.
void Session::WriteBufferToFile(const std::string& path) {
  const std::string staging = SaveStagingPath(path);
  std::unique_ptr<platform::FileStream> file;
  try {
    file = std::make_unique<platform::FileStream>(staging, platform::FileMode::CreateNew);
  } catch (const platform::EFileError& e) {
    throw platform::EFileError(NameTarget(e.what(), staging, path));
  }
  // Made only after the creation succeeded: on a name clash, the file that already has the name is
  // not this save's to clean up.
  PartialFile partial(staging);
  file->Write(ContainerBuffer.Data(), static_cast<std::size_t>(ContainerBuffer.Size()));
  // The data must be on the device before the rename; otherwise a crash could leave the target's
  // name on a file whose contents were never written.
  file->Sync();
  file->Close();
  platform::CopyFileMode(path, staging);  // an existing document keeps its permissions
  if (!platform::RenameFile(staging, path)) {
    throw platform::EFileError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  }
  // The staging name no longer exists after the rename, so the guard is released.
  partial.Keep();
  // The rename is a change to the folder, which needs a sync of its own to survive a crash.
  platform::SyncFolderOf(path);
  ContainerBuffer.SetPosition(0);
}

}  // namespace quillbox::containers
