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

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "containers/core/host.h"
#include "containers/core/outcome.h"
#include "containers/files/file_decryption.h"
#include "containers/files/file_operation.h"
#include "containers/files/overwrite_reach.h"
#include "containers/format/document_text.h"
#include "containers/format/key_stock.h"
#include "platform/file_opener.h"
#include "platform/folder.h"
#include "platform/memory_stream.h"

namespace quillbox::cipher {
class TRijndael;
}

namespace quillbox::containers {

// A document's text as OpenDocument read it; the text is wiped when the
// value goes.
struct OpenedDocument {
  OpenedDocument() = default;
  OpenedDocument(OpenedDocument&& other) noexcept;
  OpenedDocument& operator=(OpenedDocument&& other) noexcept;
  OpenedDocument(const OpenedDocument&) = delete;
  OpenedDocument& operator=(const OpenedDocument&) = delete;
  ~OpenedDocument();

  std::string text;  // UTF-8, lines separated by LF
  // False when the plaintext did not decode cleanly: the password was
  // probably wrong, and saving this text would seal it over the document.
  // A text file is clean when its bytes are text.
  bool clean = true;
  // Clean, and long enough that clean text shows the password right (see
  // kDocumentCleanMinimum in plaintext_check.h): a wrong password's noise
  // opens as clean as this with a chance below 2^-32. Only such text may
  // take the place of another file. A text file is proven when it is clean.
  bool proven = true;
  // For a text file that is not clean: what its bytes are instead ("the
  // bytes of an encrypted file", ...), for the question before it is shown.
  std::string notText;
};

class Session {
 public:
  // The cipher component's key schedule and chaining state stay out of swap
  // while the session lives (best effort, see platform/memory_lock.h).
  explicit Session(Host& host, platform::FileOpener& opener = platform::SystemFileOpener());
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Documents (a text sealed as UTF-16LE). The session keeps no document:
  // the text comes back to the caller, and goes in from it.

  // Reads a text file (no password needed) or decrypts a document under the
  // host's password. Nothing, and nothing read, when a document's password
  // is missing (the host has said so), when the name is neither a text
  // file's nor a document's, or when the document is an empty file. File
  // errors raise, and so does a name that leads to no regular file (a named
  // pipe, a device: see OpenNamedFile in text_loader.h), at once; a
  // document of 1 to 127 bytes raises "Stream read error".
  // A document that did not decode cleanly is logged as a warning, and so
  // is a text file whose bytes are a container's (a document saved under a
  // .txt name) or not text at all: it comes back not clean, like such a
  // document, for the caller to show only when asked.
  std::optional<OpenedDocument> OpenDocument(const std::string& path);
  // Seals `text` under the host's password and writes it to exactly `path`
  // (the caller gives the name its document form where it wants one), then
  // logs "File saved as". The file is written beside the target and renamed
  // over it, so a failed save leaves the old document whole. False, and
  // nothing written, when `text` is empty.
  bool SaveDocument(const std::string& path, const std::string& text);

  // The buffer steps SaveDocument is made of, and the opening of a
  // container held in the buffer (OpenDocument reads a file's container a
  // piece at a time instead, without the buffer).

  // Seals `text` into ContainerBuffer; false when it is empty.
  bool SealText(const std::string& text);
  // Opens the container in ContainerBuffer under the host's password and
  // empties the buffer.
  DecodedDocument DecryptBuffer();
  // Writes ContainerBuffer to exactly `path` the safe way. Errors name
  // `path`.
  void WriteBufferToFile(const std::string& path);

  // Files.

  // A new batch of EncryptFile or SecureDeleteFile calls begins: the notes on
  // where an overwrite cannot reach old data are given again, once for each
  // folder (see overwrite_reach.h). Without it, one run is one batch.
  void BeginBatch() { overwriteNotes_.BeginBatch(); }
  Outcome EncryptFile(const std::string& path);
  // A decrypted file that looks like random data is withheld unless
  // `randomLooking` says to keep it (see file_decryption.h).
  Outcome DecryptFile(const std::string& path,
                      RandomLooking randomLooking = RandomLooking::Withhold);
  Outcome SecureDeleteFile(const std::string& path);
  // The same on a name in an open folder, which every act goes through and
  // which must outlive the task; its waits for the device join `group`.
  FileTask EncryptFile(const platform::Folder& folder, const std::string& name, DeviceGroup& group);
  FileTask DecryptFile(const platform::Folder& folder, const std::string& name, DeviceGroup& group,
                       RandomLooking randomLooking = RandomLooking::Withhold);
  FileTask SecureDeleteFile(const platform::Folder& folder, const std::string& name,
                            DeviceGroup& group);
  // Whether the password opens the container, writing nothing (see
  // file_decryption.h).
  Outcome VerifyFile(const platform::Folder& folder, const std::string& name);

  // What the container buffer holds, in bytes, and emptying it: the buffer
  // and the cipher component stay inside, so that no caller reaches the
  // cipher.
  std::uint64_t ContainerBufferSize() const;
  void ClearContainerBuffer();
  // Whether the cipher component holds a key: never between operations.
  bool CipherInitialized() const;

 private:
  // A batch's operations (the ones in a group) take their keys from the
  // stock; one outside a group derives its key on the spot.
  FileOperation Operation(DeviceGroup* group = nullptr);

  platform::MemoryStream ContainerBuffer;
  // On the heap, so that the session's header needs nothing of the cipher.
  const std::unique_ptr<cipher::TRijndael> RijndaelCipher;
  Host& host_;
  platform::FileOpener& opener_;
  OverwriteNotes overwriteNotes_;
  KeyStock keys_;
};

}  // namespace quillbox::containers
