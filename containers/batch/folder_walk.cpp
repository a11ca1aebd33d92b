/*
 * Walks a folder tree once into a flat list of entries with running totals, then reopens, checks
 * or removes what that list names. Make hands the plan to a Walker, whose Folder, Entry and
 * EnterFolder call one another down the tree while Add appends entries and keeps the counts. An
 * entry refers to its holder by index, and its device and inode numbers record what was seen. The
 * later calls follow those indexes back to the root and compare the numbers again, so they depend
 * on a finished plan whose entries keep their positions.
 */
#include "containers/batch/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_name.h"
#include "platform/folder.h"

namespace quillbox::containers {
namespace {

// O_NOFOLLOW makes opening a link fail (ELOOP) instead of opening its target.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor when the scope ends.
class Descriptor {
 public:
  // Accepts -1 from a failed open, so callers test Get() before they use it.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// Both numbers are needed, since an inode number is unique only within its device.
bool SameThing(const struct stat& st, const FolderEntry& entry) {
  return static_cast<std::uint64_t>(st.st_dev) == entry.device &&
         static_cast<std::uint64_t>(st.st_ino) == entry.inode;
}

// Expects links, regular files and folders to be ruled out already, as Entry does; otherwise the
// last line would be untrue.
std::string WhatItIs(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "neither a regular file nor a folder";
}

std::string Because(int error) {
  return std::string(" (") + std::strerror(error) + ")";
}

// The names in a folder but "." and "..", sorted byte for byte (std::string
// compares its characters as unsigned char). 0, or the error that stopped
// the listing.
int SortedNames(DIR* dir, std::vector<std::string>& names) {
  // readdir returns null both at the end and on failure, and only errno tells them apart. It is
  // cleared again after each name because push_back may have changed it.
  errno = 0;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  if (errno != 0) return errno;
  std::sort(names.begin(), names.end());
  return 0;
}

// POSIX lets rmdir report a folder that is not empty as EEXIST too.
int NotEmpty(int error) {
  return error == EEXIST ? ENOTEMPTY : error;
}

}  // namespace

class FolderPlan::Walker {
 public:
  explicit Walker(FolderPlan& plan) : plan_(plan) {}

  void Root(const std::string& root) {
    FolderEntry entry;
    entry.path = root;
    entry.name = root;
    const int fd = ::open(root.c_str(), kFolderFlags);
    if (fd < 0) {
      // Kept before lstat, which may overwrite errno. lstat then decides whether the root is a
      // link, whatever error the open gave.
      const int error = errno;
      struct stat st {};
      const bool link = ::lstat(root.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      entry.reason = link ? "Skipping symbolic link " + root : CannotOpenFolder(root, error);
      Add(std::move(entry));
      return;
    }
    struct stat st {};
    ::fstat(fd, &st);
    entry.kind = FolderEntry::Kind::Folder;
    Identify(entry, st);
    Folder(fd, Add(std::move(entry)));
  }

 private:
  // Lists the folder open as `fd` (taking it over) and walks what it holds.
  void Folder(int fd, std::size_t index) {
    // On success the stream owns `fd` and closedir closes it; when fdopendir fails, `fd` is still
    // ours to close, after errno has been read.
    Dir dir(::fdopendir(fd));
    std::vector<std::string> names;
    const int error = dir ? SortedNames(dir.get(), names) : errno;
    if (!dir) ::close(fd);
    if (error != 0) {
      // Nothing of it is listed yet: the folder becomes one skipped entry.
      FolderEntry& folder = plan_.entries_[index];
      folder.kind = FolderEntry::Kind::Skipped;
      folder.reason = "Skipping folder " + folder.path + ": it cannot be read" + Because(error);
      // Add saw this entry as a folder and counted nothing, so the change to skipped is counted
      // here.
      ++plan_.skippedCount_;
      return;
    }
    // The stream stays open while everything below is walked, so each level of depth holds one
    // descriptor. When they run out, deeper folders fail to open and become skipped entries.
    for (const auto& name : names) Entry(::dirfd(dir.get()), index, name);
  }

  void Entry(int folderFd, std::size_t folderIndex, const std::string& name) {
    // An entry starts out as Skipped, so the branches for skipped things only fill in the reason.
    FolderEntry entry;
    entry.name = name;
    entry.folder = folderIndex;
    // Looked up by index each time, because adding entries may reallocate the vector and leave a
    // held reference dangling.
    entry.path = platform::JoinFolder(plan_.entries_[folderIndex].path, name);
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.reason = "Skipping " + entry.path + ": it cannot be examined" + Because(errno);
    } else if (S_ISLNK(st.st_mode)) {
      entry.reason = "Skipping symbolic link " + entry.path;
      entry.special = "a symbolic link";
    } else if (S_ISREG(st.st_mode)) {
      entry.kind = FolderEntry::Kind::File;
      entry.size = static_cast<std::uint64_t>(st.st_size);
      Identify(entry, st);
    } else if (S_ISDIR(st.st_mode)) {
      // EnterFolder adds the entry itself, hence the return; going on to Add below would list it
      // twice.
      EnterFolder(folderFd, std::move(entry), st);
      return;
    } else {
      entry.special = WhatItIs(st.st_mode);
      entry.reason = "Skipping " + entry.path + ": it is " + entry.special;
    }
    Add(std::move(entry));
  }

  // Opens the folder that fstatat saw, refusing it when it was swapped for a
  // link or another folder in between, and walks it.
  void EnterFolder(int folderFd, FolderEntry entry, const struct stat& seen) {
    const int fd = ::openat(folderFd, entry.name.c_str(), kFolderFlags);
    struct stat st {};
    // fstatat has just seen a folder under this name, so either error means that something else
    // has taken its place.
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
      entry.reason = Replaced(entry.path);
    } else if (fd < 0) {
      entry.reason = CannotOpenFolder(entry.path, errno);
    } else if (::fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
      ::close(fd);
      entry.reason = Replaced(entry.path);
    } else {
      entry.kind = FolderEntry::Kind::Folder;
      Identify(entry, st);
      Folder(fd, Add(std::move(entry)));
      return;
    }
    Add(std::move(entry));
  }

  static std::string CannotOpenFolder(const std::string& path, int error) {
    // Reached only for the root, since EnterFolder reports ENOTDIR as a replacement.
    if (error == ENOTDIR) return "Skipping " + path + ": it is not a folder";
    return "Skipping folder " + path + ": it cannot be read" + Because(error);
  }

  static std::string Replaced(const std::string& path) {
    return "Skipping folder " + path + ": it was replaced while it was being read";
  }

  static void Identify(FolderEntry& entry, const struct stat& st) {
    entry.device = static_cast<std::uint64_t>(st.st_dev);
    entry.inode = static_cast<std::uint64_t>(st.st_ino);
  }

  // Returns the new entry's index, which stays valid because entries are only appended. Folders
  // are added before their contents, so children can store it.
  std::size_t Add(FolderEntry entry) {
    if (entry.kind == FolderEntry::Kind::File) {
      ++plan_.fileCount_;
      plan_.totalBytes_ += entry.size;
    } else if (entry.kind == FolderEntry::Kind::Skipped) {
      ++plan_.skippedCount_;
    }
    plan_.entries_.push_back(std::move(entry));
    return plan_.entries_.size() - 1;
  }

  FolderPlan& plan_;
};

FolderPlan FolderPlan::Make(const std::string& root) {
  FolderPlan plan;
  // "link/" would open the folder the link points to, O_NOFOLLOW or not.
  Walker(plan).Root(platform::NamedPath(root));
  return plan;
}

int FolderPlan::OpenFolder(std::size_t index) const {
  std::vector<std::size_t> chain;
  // Collects the indexes from the folder up to the root. With root 0, "a" 1 inside it and "b" 2
  // inside "a", index 2 gives 2, 1, 0, which the next loop opens in reverse.
  for (std::size_t i = index; i != FolderEntry::kNoFolder; i = entries_[i].folder) {
    chain.push_back(i);
  }
  int fd = -1;
  for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
    const FolderEntry& folder = entries_[*i];
    // Only the root is opened by path; each later folder is opened by its bare name within the one
    // just checked.
    const int next = fd < 0 ? ::open(folder.path.c_str(), kFolderFlags)
                            : ::openat(fd, folder.name.c_str(), kFolderFlags);
    // Saved because closing the parent may change errno, which the caller gets on failure.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    fd = next;
    if (fd < 0) {
      errno = error;
      return -1;
    }
    struct stat st {};
    if (folder.kind != FolderEntry::Kind::Folder || ::fstat(fd, &st) != 0 ||
        !SameThing(st, folder)) {
      ::close(fd);
      errno = ESTALE;
      return -1;
    }
  }
  return fd;
}

std::optional<platform::Folder> FolderPlan::OpenFolderAt(std::size_t index) const {
  const int fd = OpenFolder(index);
  if (fd < 0) return std::nullopt;
  return std::optional<platform::Folder>(std::in_place, fd, entries_[index].path);
}

bool FolderPlan::StillInPlace(const FolderEntry& entry) const {
  // The entry's position is worked out from its address, so it must be an element of Entries()
  // itself; a copy gives false.
  if (entries_.empty() || &entry < entries_.data() || &entry >= entries_.data() + entries_.size()) {
    return false;
  }
  if (entry.kind == FolderEntry::Kind::Folder) {
    const Descriptor folder(OpenFolder(static_cast<std::size_t>(&entry - entries_.data())));
    return folder.Get() >= 0;
  }
  if (entry.kind != FolderEntry::Kind::File) return false;
  // A file is compared without being opened. One rewritten in place keeps its inode and still
  // counts as the same, as its size is not compared.
  const Descriptor folder(OpenFolder(entry.folder));
  struct stat st {};
  return folder.Get() >= 0 &&
         ::fstatat(folder.Get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && SameThing(st, entry);
}

int FolderPlan::RemoveIfEmpty(const FolderEntry& entry) const {
  if (entry.kind != FolderEntry::Kind::Folder || !StillInPlace(entry)) return ESTALE;
  // The root has no holder in the plan to remove it through, so its path is used.
  if (entry.folder == FolderEntry::kNoFolder) {
    // rmdir never follows a link in the last place of the path.
    return ::rmdir(entry.path.c_str()) == 0 ? 0 : NotEmpty(errno);
  }
  const Descriptor folder(OpenFolder(entry.folder));
  if (folder.Get() < 0) return ESTALE;
  struct stat st {};
  // Compared again through the descriptor that unlinkat uses, since StillInPlace reached the
  // folder through a separate opening that is already closed.
  if (::fstatat(folder.Get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(st.st_mode) || !SameThing(st, entry)) {
    return ESTALE;
  }
  return ::unlinkat(folder.Get(), entry.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : NotEmpty(errno);
}

}  // namespace quillbox::containers
