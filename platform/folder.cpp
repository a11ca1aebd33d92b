#include "platform/folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_name.h"

namespace quillbox::platform {

std::string NamedPath(std::string path) {
  std::string named = path;
  for (;;) {
    if (named.size() > 1 && named.back() == '/') {
      named.pop_back();
    } else if (named.size() > 1 && named.ends_with("/.")) {
      named.pop_back();
    } else {
      break;
    }
  }
  // "notes.txt/" names a folder, and notes.txt is none: it stays as written,
  // so that it is refused as the system refuses it instead of being taken
  // for the file.
  struct stat st {};
  if (named.size() != path.size() && ::lstat(named.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
      !S_ISLNK(st.st_mode)) {
    return path;
  }
  return named;
}

namespace {

std::optional<FolderEntryInfo> EntryInfo(int folder, const std::string& name, int flags) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, flags) != 0) return std::nullopt;
  FolderEntryInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FolderEntryInfo::Kind::File;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FolderEntryInfo::Kind::Folder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FolderEntryInfo::Kind::Link;
  }
  info.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  info.type = st.st_mode & S_IFMT;
  return info;
}

}  // namespace

Folder Folder::Holding(const std::string& path) {
  const std::string part = FolderPart(NamedPath(path));
  const int fd = ::open(part.empty() ? "." : part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    throw EFileError(DescribeFailure("Cannot open file", path, e), path, e);
  }
  // "dir/" is shown as "dir", so that names join with one separator.
  std::string shown = part;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return Folder(fd, shown);
}

Folder::Folder(int descriptor, std::string path) : fd_(descriptor), path_(std::move(path)) {}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = other.fd_;
  path_ = std::move(other.path_);
  other.fd_ = -1;
  return *this;
}

std::string Folder::PathOf(const std::string& name) const {
  return JoinFolder(path_, name);
}

std::optional<FolderEntryInfo> Folder::Examine(const std::string& name) const {
  return EntryInfo(fd_, name, AT_SYMLINK_NOFOLLOW);
}

std::optional<FolderEntryInfo> Folder::ExamineTarget(const std::string& name) const {
  return EntryInfo(fd_, name, 0);
}

bool Folder::LeadsToFile(const std::string& name) const {
  const auto target = ExamineTarget(name);
  return target && target->kind != FolderEntryInfo::Kind::Folder;
}

bool Folder::Has(const std::string& name) const {
  return Examine(name).has_value();
}

bool Folder::RenameNoReplace(const std::string& from, const std::string& to) const {
  if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without an atomic no-replace rename: check, then rename. A
  // creator of `to` in between could still lose its file; no better is possible there.
  if (Has(to)) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

bool Folder::Sync() const {
  return ::fsync(fd_) == 0;
}

}  // namespace quillbox::platform
