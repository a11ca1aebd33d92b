#include "containers/files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "containers/format/file_kind.h"
#include "platform/checked_file.h"

namespace quillbox::containers {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The temporary names in the folder, sorted.
std::vector<std::string> TemporaryNamesIn(const platform::Folder& folder) {
  std::vector<std::string> names;
  const int fd = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* d = ::readdir(dir.get())) {
    if (KindOfName(d->d_name) == FileKind::Temporary) names.emplace_back(d->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Overwrite(platform::File& file, std::uint64_t size) {
  const std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(size, 1 << 20));
  file.SetPosition(0);
  for (std::uint64_t left = size; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    file.Write(zeros.data(), n);
    left -= n;
  }
  file.Sync();
  file.SetSize(0);
}

}  // namespace

void RemoveLeftovers(Host& host, const platform::Folder& folder, platform::FileOpener& opener) {
  const std::vector<std::string> names = TemporaryNamesIn(folder);
  if (names.empty()) return;
  // A leftover may have been given its temporary name by a run that was
  // stopped before that rename reached the device. Overwriting it then,
  // and a power cut after, would bring its real name back over the zeros:
  // the renames are committed first, once for the whole folder.
  if (!folder.Sync()) {
    host.Log("Note: what interrupted runs left in " +
             (folder.Path().empty() ? std::string(".") : folder.Path()) +
             " is left for a later run: the folder could not be synced (" + std::strerror(errno) +
             ")");
    return;
  }
  for (const std::string& name : names) {
    const auto seen = folder.Examine(name);
    if (!seen || seen->kind != platform::FolderEntryInfo::Kind::File || seen->links > 1) continue;
    try {
      platform::CheckedFile file(folder, name, opener, platform::FileMode::ReadWrite);
      Overwrite(file.Stream(), file.Identity().size);
      if (!file.Remove()) continue;
      host.Log("Removed " + folder.PathOf(name) + ", left over from an interrupted run");
    } catch (const platform::EFileError&) {
      // Locked: another run is still writing it. Or not ours to open: left alone.
    }
  }
}

void RemoveLeftoversBeside(Host& host, const std::string& path, platform::FileOpener& opener) {
  try {
    RemoveLeftovers(host, platform::Folder::Holding(path), opener);
  } catch (const platform::EFileError&) {
    // No folder to look in: the operation that follows says what is wrong.
  }
}

}  // namespace quillbox::containers
