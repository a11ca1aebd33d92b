/*
 * Ties an open file to the device, inode and state noted at opening, and compares these with what
 * its name leads to before renaming or removing it. Remove goes through MoveAside and Rename
 * unless the name is already temporary. They share name_, which follows each successful move, and
 * leave the reason for a refusal in errno.
 */
#include "platform/checked_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/temporary_name.h"

namespace quillbox::platform {

CheckedFile::CheckedFile(const Folder& folder, std::string name, FileOpener& opener, FileMode mode)
    : folder_(folder), name_(std::move(name)) {
  file_ = opener.Open(folder_.At(name_), mode);
  const auto identity = IdentityOf(file_->Descriptor());
  const auto attributes = AttributesOf(file_->Descriptor());
  if (!identity || !attributes) {
    // Saved first, since building the message may change errno.
    const int e = errno;
    throw EFileError(DescribeFailure("Cannot open file", Path(), e), Path(), e);
  }
  identity_ = *identity;
  attributes_ = *attributes;
}

bool CheckedFile::NameLeadsHere(const std::string& name) const {
  // Only device and inode count here, so writing to the file does not make its name stop matching.
  const auto seen = folder_.Examine(name);
  return seen && seen->identity.device == identity_.device &&
         seen->identity.inode == identity_.inode;
}

bool CheckedFile::StillNamed() const {
  return NameLeadsHere(name_);
}

bool CheckedFile::Unchanged() const {
  // Once closed the descriptor is -1, and only the name can be compared.
  if (file_->Descriptor() >= 0 && IdentityOf(file_->Descriptor()) != identity_) return false;
  const auto seen = folder_.Examine(name_);
  return seen && seen->identity == identity_;
}

bool CheckedFile::Remember() {
  const auto now = IdentityOf(file_->Descriptor());
  if (!now) return false;
  identity_ = *now;
  return true;
}

bool CheckedFile::Rename(const std::string& to) {
  if (!StillNamed()) {
    errno = ESTALE;
    return false;
  }
  if (!folder_.RenameNoReplace(name_, to)) return false;
  const std::string from = name_;
  name_ = to;
  if (NameLeadsHere(to)) return true;
  // Another file took the old name in the instant after the check: it was
  // the one moved. Give it its name back and leave ours where it is.
  folder_.RenameNoReplace(to, from);
  name_ = from;
  errno = ESTALE;
  return false;
}

bool CheckedFile::MoveAside() {
  for (;;) {
    if (Rename(TemporaryName())) return true;
    // EEXIST means the temporary name was taken, so another is tried; other failures end the loop.
    if (errno != EEXIST) return false;
  }
}

bool CheckedFile::Remove() {
  if (!IsTemporaryName(name_) && !MoveAside()) return false;
  if (!StillNamed()) {
    errno = ESTALE;
    return false;
  }
  return ::unlinkat(folder_.Descriptor(), name_.c_str(), 0) == 0;
}

}  // namespace quillbox::platform
