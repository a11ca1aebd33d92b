// What a file is: the one place that decides it, for the batches, the
// command line and the window alike. Containers carry no mark of their own,
// so the name decides first; where the name says encrypted, the content has
// the last word, since a container's bytes are random throughout and a
// person's file under such a name (a template in braces, notes saved as
// "Keys.Sec") is not.
//
// Every caller asks here instead of reading names itself, so that a file is
// never taken for a container by one command and for a plain file by
// another (a hidden-name container encrypted a second time, a container
// opened in the editor as text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "containers/core/host.h"
#include "containers/core/outcome.h"
#include "platform/file.h"
#include "platform/file_opener.h"
#include "platform/folder.h"

namespace quillbox::containers {

enum class FileKind {
  Plain,  // a person's file, to be encrypted
  Text,   // a plain text file by its name (".txt" in any case), for the editor
  // ".sec" as the only extension: an encrypted text document.
  Document,
  // At least two extensions, the last exactly ".sec" (report.cqs.sec).
  FileContainer,
  // ".sec" in another case (REPORT.SEC, a.Sec): an encryption takes it for
  // a container, as the Windows edition does, a decryption does not.
  OtherCaseContainer,
  // A name in braces, the form of a hidden name ({3F2504E0-...}).
  HiddenNameContainer,
  // A temporary file of ours: an output not yet published, a file on its way
  // out, or what an interrupted run left of one.
  Temporary,
  // A name that says encrypted over content that is not random data: a
  // plain file after all, which no command takes for a container.
  PlainUnderContainerName,
};

// What the name alone says (the file name of `path`). Never
// PlainUnderContainerName: only the content can tell that.
FileKind KindOfName(const std::string& path);

// Whether the kind is a container of some sort (a document included): what
// an encryption leaves alone.
bool IsEncryptedKind(FileKind kind);

// Whether a name of this kind is one an encryption leaves alone by its name
// (a container of some sort), braces only while hidden names are on: with
// them off, a braced name needs its content looked at (KindOf).
bool NameSaysEncrypted(FileKind kind, bool hiddenNamesOn);

// What the file `name` in `folder` is: its name's kind, and where that says
// encrypted, its content's look. `opened` is the file already open (its
// size `size`), or null to open it here. A braced name over plain content is
// PlainUnderContainerName while hidden names are on (it has the encryption's
// own form), a plain file while they are off. A file that cannot be read
// keeps the kind its name gives (it is left alone, as a container would
// be).
FileKind KindOf(const platform::Folder& folder, const std::string& name, bool hiddenNamesOn,
                platform::FileOpener& opener, platform::File* opened = nullptr,
                std::uint64_t size = 0);

// Whether `size` bytes of `file` look like a container's: random from the
// start (the ciphertext, or a short container's salt).
bool HasContainerLook(platform::File& file, std::uint64_t size);
// Whether the file `name` in `folder` looks like a container; also true when
// it cannot be read to tell, or is no regular file (it is left alone).
bool HasContainerLook(const platform::Folder& folder, const std::string& name,
                      platform::FileOpener& opener);
// Whether bytes held in memory (a whole file read) look like a container's.
bool HasContainerLook(const std::vector<std::uint8_t>& bytes);

// Says that `name` is a plain file under an encrypted file's name, left as
// it is; Refused, so that a batch's count and exit status say that it is not
// encrypted.
Outcome NotAContainer(Host& host, const std::string& name);

}  // namespace quillbox::containers
