// The container operations as one object that the window (or the command-line
// companion) owns for its whole run: it holds the container buffer and the
// cipher component that every document and file passes through, opens files
// through its opener, and reports through the host. One operation runs at a
// time.
//
// How the file operations fail (EncryptFile, DecryptFile, SecureDeleteFile):
// - A file that does not qualify, or a problem confined to that one file (it
//   is locked, unreadable, changed or replaced under us, its name would be too
//   long, its cipher run failed, its output cannot be verified), is an
//   Outcome with its log line; the batch goes on.
// - A failure of the target itself (an output that cannot be created,
//   written, synced or given its name: a full disk, a read-only folder, a
//   temporary folder that takes no files) raises ETargetError (see
//   output_file.h), whose message names the user's file, and ends the batch.
// Either way nothing of the user's is lost: outputs are written under a
// temporary name and published only when complete and on the device, the
// temporary file is removed on every way out, and an original is removed only
// after its replacement was published (and, for decryption, verified).
#pragma once

#include <string>

#include "cipher/rijndael.h"
#include "containers/file_operation.h"
#include "containers/host.h"
#include "containers/outcome.h"
#include "containers/overwrite_reach.h"
#include "platform/file_opener.h"
#include "platform/folder.h"
#include "platform/memory_stream.h"

namespace quillbox::containers {

// What opening a document did.
enum class OpenResult {
  NotLoaded,  // nothing changed: no password, not a document, an empty file
  Loaded,     // the editor shows the text
  // The editor shows the text, but it did not decode cleanly: the password
  // was probably wrong, and saving would seal that text over the document.
  LoadedSuspect,
};

class Session {
 public:
  // The cipher component's key schedule and chaining state stay out of swap
  // while the session lives (best effort, see platform/memory_lock.h).
  explicit Session(Host& host, platform::FileOpener& opener = platform::SystemFileOpener());
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Documents (the editor's text sealed as UTF-16LE).

  // Loads a text file (no password needed) or a document into the editor.
  // File errors raise; a document of 1 to 127 bytes raises "Stream read error".
  OpenResult OpenDocument(const std::string& path);
  // Opens the container in ContainerBuffer into the editor; false when the
  // buffer is empty. Sets lastDecodeClean_ (see LastTextWasClean).
  bool DecryptBufferToEditor();
  // Decodes a document plaintext into the editor. Returns true.
  bool PlaintextToEditor(const platform::MemoryStream& plain);
  // Seals the editor's text into ContainerBuffer; false when it is empty.
  bool SealEditorText();
  // Saves the editor's text under CurrentFileName, first giving the name the
  // document form (bare name + ".sec"). The file is written beside the target
  // and renamed over it, so a failed save leaves the old document whole.
  void SaveDocument();
  // Seals the editor's text and writes it to exactly `path`, as chosen (Save
  // As), then logs "File saved as", clears the modified flag and retitles.
  // False, and nothing written, when the editor is empty.
  bool SaveDocumentAs(const std::string& path);
  // Writes ContainerBuffer to exactly `path` the same safe way. Errors name
  // `path`.
  void WriteBufferToFile(const std::string& path);
  // Whether the last text put into the editor from a document decoded cleanly.
  bool LastTextWasClean() const { return lastDecodeClean_; }

  // Files.

  // A new batch of EncryptFile or SecureDeleteFile calls begins: the notes on
  // where an overwrite cannot reach old data are given again, once for each
  // folder (see overwrite_reach.h). Without it, one run is one batch.
  void BeginBatch() { overwriteNotes_.BeginBatch(); }
  Outcome EncryptFile(const std::string& path);
  Outcome DecryptFile(const std::string& path);
  Outcome SecureDeleteFile(const std::string& path);
  // The same on a name in an open folder, which every act goes through.
  Outcome EncryptFile(const platform::Folder& folder, const std::string& name);
  Outcome DecryptFile(const platform::Folder& folder, const std::string& name);
  Outcome SecureDeleteFile(const platform::Folder& folder, const std::string& name);

  platform::MemoryStream ContainerBuffer;
  cipher::TRijndael RijndaelCipher;

 private:
  FileOperation Operation() { return {host_, opener_, RijndaelCipher, &overwriteNotes_}; }

  Host& host_;
  platform::FileOpener& opener_;
  bool lastDecodeClean_ = true;
  OverwriteNotes overwriteNotes_;
};

}  // namespace quillbox::containers
