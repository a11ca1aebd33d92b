// An open folder: the place every name an operation acts on is resolved
// against, so that a folder on the way that is renamed, replaced or swapped
// for a link after it was opened changes nothing about where the names lead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace quillbox::platform {

// The path as it names its last real component: trailing slashes and `/.`
// taken off ("photos/", "photos/.", "photos/./" all become "photos"; "/" and
// "." stay). The system follows a symbolic link named with a trailing slash
// or `/.`, so without this "link/" would lead into the folder the link points
// to; every operand a batch, a walk or a question is given goes through it,
// so that a link is that link however it is written. A file that is neither
// a folder nor a link keeps its slash ("notes.txt/" stays), and with it the
// refusal a folder's name on a file earns.
std::string NamedPath(std::string path);

// What a name in a folder is, seen without following a link.
struct FolderEntryInfo {
  enum class Kind { File, Folder, Link, Other };
  Kind kind = Kind::Other;
  FileIdentity identity;
  std::uint64_t links = 1;
  // st_mode's file type bits (S_IFMT): which kind of Other it is, for what a
  // message says ("a named pipe", "a device").
  std::uint32_t type = 0;
};

class Folder {
 public:
  // The folder that holds `path` as NamedPath reads it (its folder part, or
  // the working folder), reached as the person who named the path expects,
  // links on the way followed. Raises EFileError naming `path` when it
  // cannot be opened.
  static Folder Holding(const std::string& path);
  // Takes over `descriptor`, an open folder that messages call `path`.
  Folder(int descriptor, std::string path);
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  int Descriptor() const { return fd_; }
  // As given: "" for the working folder.
  const std::string& Path() const { return path_; }
  // The path messages show for `name` in this folder.
  std::string PathOf(const std::string& name) const;
  FileAt At(const std::string& name) const { return {fd_, name, PathOf(name)}; }

  // What `name` is; nothing when there is no such entry (or it cannot be examined).
  std::optional<FolderEntryInfo> Examine(const std::string& name) const;
  // What `name` leads to, links followed. Only for what a message says about
  // a name a person gave: nothing is ever opened through a link.
  std::optional<FolderEntryInfo> ExamineTarget(const std::string& name) const;
  // The name leads, links followed, to something that is not a folder. Only
  // for what a message says: nothing is ever opened through a link.
  bool LeadsToFile(const std::string& name) const;
  // Something, of any kind, has this name: a dangling link counts too.
  bool Has(const std::string& name) const;
  // Gives `from` the name `to` without replacing anything: false with errno
  // EEXIST when `to` is taken, or the system's error.
  bool RenameNoReplace(const std::string& from, const std::string& to) const;
  // Makes the creations, renames and removals in the folder reach the device.
  bool Sync() const;

 private:
  int fd_;
  std::string path_;
};

}  // namespace quillbox::platform
