#include "cli/named_entry.h"

#include "platform/file_name.h"
#include "platform/file_stream.h"

namespace quillbox::cli {
namespace {

// The last part of the path as written, in the folder Folder::Holding opens
// for it: a trailing slash stays, so that the entry is what the system finds
// under the path ("link/" leads through the link, "file/" to nothing); "/"
// names the folder itself.
std::string NameIn(const std::string& path) {
  const std::string name = path.substr(platform::FolderPart(platform::NamedPath(path)).size());
  return name.empty() ? std::string(".") : name;
}

}  // namespace

NamedEntry::NamedEntry(const std::string& path) {
  try {
    folder = platform::Folder::Holding(path);
  } catch (const platform::EFileError&) {
    return;
  }
  name = NameIn(path);
  entry = folder->Examine(name);
  target = folder->ExamineTarget(name);
}

bool IsNamedFile(const NamedEntry& named) {
  using Kind = platform::FolderEntryInfo::Kind;
  return (named.target && !named.LeadsTo(Kind::Folder)) || named.Is(Kind::Link);
}

}  // namespace quillbox::cli
