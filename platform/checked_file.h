// Acting only on what was checked.
//
// The rule for every operation that changes a person's files: a file is
// opened once, by its name relative to the open folder that holds it, never
// through a symbolic link and never blocking on a named pipe, and what it is
// (which file, how long, when it last changed) is noted at that moment.
// Every later act on it goes through what was opened:
// - reading, overwriting, truncating and syncing through its descriptor,
//   which cannot lead to any other file;
// - renaming and removing through its folder's descriptor, and only after
//   checking, at that moment, that the name still leads to the file held.
//   Removal first moves the file aside to a private temporary name and checks
//   again there, so that a file put in its place in the instant between the
//   check and the act is given back its name instead of being removed.
// No path is resolved twice for one decision: a file or folder renamed,
// replaced or swapped for a link while an operation runs is never acted on,
// and the operation says so.
#pragma once

#include <memory>
#include <string>

#include "platform/file_opener.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace quillbox::platform {

class CheckedFile {
 public:
  // Opens `name` in `folder` through `opener` (locks included). Raises
  // EFileError when it cannot be opened: missing, a link (ELOOP), locked by
  // another process, unreadable.
  CheckedFile(const Folder& folder, std::string name, FileOpener& opener, FileMode mode);

  File& Stream() { return *file_; }
  int Descriptor() const { return file_->Descriptor(); }
  // Its present name in the folder, and the path messages show for it.
  const std::string& Name() const { return name_; }
  std::string Path() const { return folder_.PathOf(name_); }
  const Folder& Place() const { return folder_; }

  // What the file was when it was opened (or last Remember()ed).
  const FileIdentity& Identity() const { return identity_; }
  const FileAttributes& Attributes() const { return attributes_; }

  // Its name still leads to the file held.
  bool StillNamed() const;
  // Still named, and no one has changed it since it was opened (any change
  // moves its change time).
  bool Unchanged() const;
  // After a change of our own (an overwrite): the file as it is now becomes
  // the state Unchanged compares with. False when it cannot be examined.
  bool Remember();

  // Gives the file the name `to` in its folder, without replacing anything,
  // only while its name leads to it. False with errno: EEXIST when `to` is
  // taken, ESTALE when the name no longer leads to the file held.
  bool Rename(const std::string& to);
  // Moves the file to a fresh temporary name (see temporary_name.h), as
  // Rename does.
  bool MoveAside();
  // Removes the file's name, only while it leads to the file held. False
  // with errno (ESTALE: the name leads elsewhere, and that file stays).
  bool Remove();

  // Closes the descriptor (raising a deferred write error). Renaming and
  // removing still work afterwards: they go by name and identity.
  void Close() { file_->Close(); }
  // Gives up the open file without closing it, to be closed elsewhere; the
  // name and identity stay.
  std::unique_ptr<File> Release() { return std::move(file_); }

 private:
  bool NameLeadsHere(const std::string& name) const;

  const Folder& folder_;
  std::string name_;
  std::unique_ptr<File> file_;
  FileIdentity identity_;
  FileAttributes attributes_;
};

}  // namespace quillbox::platform
