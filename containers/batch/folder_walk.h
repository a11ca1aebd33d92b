// What a batch finds in a folder, gathered before any file is touched, so
// that the count and total size are known before the work starts and files
// that the work itself creates (containers, decrypted files) are never
// picked up again.
//
// The walk is depth-first, each folder's entries sorted by name byte for
// byte, so two walks of the same tree list it in the same order. It never
// follows a symbolic link, not even one that points to a file or folder
// inside the tree: every folder is opened relative to the one that holds it
// and refused when it is a link, so a folder swapped for a link while the
// walk runs is not followed out of the tree. What is not a regular file or a
// folder (links, named pipes, devices, sockets) and any folder that cannot be
// read become skipped entries carrying the log line that says why; nothing
// ends the walk.
//
// The per-file work runs later, on a name in its folder: OpenFolderAt opens
// that folder anew from the root down, each folder on the way checked
// against the walk, and the work acts through that descriptor only, so a
// folder replaced or swapped for a link after the walk leads nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder.h"

namespace quillbox::containers {

struct FolderEntry {
  enum class Kind { File, Folder, Skipped };
  static constexpr std::size_t kNoFolder = static_cast<std::size_t>(-1);

  Kind kind = Kind::Skipped;
  // The root as given, then "/" and the names below it.
  std::string path;
  std::string name;  // the last part of `path` (the root: the whole path)
  // The index of the folder entry that holds it; kNoFolder for the root.
  std::size_t folder = kNoFolder;
  std::uint64_t size = 0;  // a file's size when the walk saw it
  // A skipped entry: the log line, e.g. "Skipping symbolic link photos/x".
  std::string reason;
  // A skipped entry below the root that is no file or folder at all: what it
  // is ("a symbolic link", "a named pipe"). A batch leaves those alone by
  // policy rather than failing on them.
  std::string special;
  // Which file or folder the walk saw under this name.
  std::uint64_t device = 0, inode = 0;
};

class FolderPlan {
 public:
  // Walks the folder `root`. The first entry is the root itself: a folder,
  // or a skipped entry when it cannot be opened or is a link. Never raises
  // for anything it finds on the disk.
  static FolderPlan Make(const std::string& root);

  // In walk order: a folder comes before everything it holds.
  const std::vector<FolderEntry>& Entries() const { return entries_; }
  std::size_t FileCount() const { return fileCount_; }
  std::uint64_t TotalBytes() const { return totalBytes_; }
  std::size_t SkippedCount() const { return skippedCount_; }

  // The folder entry `index`, opened through its chain of folders from the
  // root, each checked against the walk; nothing when any of them was
  // replaced or cannot be opened.
  std::optional<platform::Folder> OpenFolderAt(std::size_t index) const;
  // The entry (a file or folder of this plan) is still the one the walk saw
  // under its path, reached from the root without following any link.
  bool StillInPlace(const FolderEntry& entry) const;
  // Removes the folder `entry` of this plan if it is empty and still the
  // one the walk saw; never follows a link. 0, or the system's error number:
  // ENOTEMPTY when it holds something, ESTALE when it (or a folder on its
  // way) was replaced since the walk.
  int RemoveIfEmpty(const FolderEntry& entry) const;

 private:
  class Walker;
  // Opens the folder `index` through its chain of folders from the root,
  // each checked against the walk; -1 when any of them was replaced.
  int OpenFolder(std::size_t index) const;

  std::vector<FolderEntry> entries_;
  std::size_t fileCount_ = 0;
  std::uint64_t totalBytes_ = 0;
  std::size_t skippedCount_ = 0;
};

}  // namespace quillbox::containers
