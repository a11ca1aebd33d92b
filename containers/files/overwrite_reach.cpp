/*
 * Words the warnings that an overwrite may leave old data behind, and decides when the user hears
 * them. For each path, the folder part is looked up in a map; a folder not yet in it has its file
 * system and device queried, and the answers are turned into one note. The map then keeps whether
 * that file system overwrites in place, which decides for each file whether its own blocks are
 * checked for sharing. Nothing here stops the overwrite.
 */
#include "containers/files/overwrite_reach.h"

#include "platform/block_storage.h"
#include "platform/file_name.h"

namespace quillbox::containers {
namespace {

constexpr const char* kOnTheDisk =
    "overwriting cannot reach the old copies of these files on the disk";

// What a kind of file system is and what that means for an overwrite;
// nothing for one that overwrites in place.
struct Consequence {
  // Goes in brackets after the file system's name; `effect` follows the colon and carries no full
  // stop, as the caller adds it.
  const char* what;
  const char* effect;
};

std::optional<Consequence> ConsequenceOf(platform::Overwrite overwrite) {
  switch (overwrite) {
    case platform::Overwrite::CopyOnWrite:
      return Consequence{"copy-on-write", kOnTheDisk};
    case platform::Overwrite::LogStructured:
      return Consequence{"log-structured", kOnTheDisk};
    case platform::Overwrite::Memory:
      return Consequence{"in memory",
                         "overwriting cannot reach copies of these files that were swapped out "
                         "to disk"};
    case platform::Overwrite::Network:
      return Consequence{"a network file system",
                         "overwriting cannot reach the server's disks, snapshots or backups"};
    case platform::Overwrite::Delegated:
      return Consequence{"a FUSE file system",
                         "the program that serves it decides where data goes, so overwriting "
                         "may not reach the old copies of these files"};
    case platform::Overwrite::InPlace:
      break;
  }
  // A value without a case above also ends here and so counts as in place.
  return std::nullopt;
}

constexpr const char* kSolidState =
    "the drive may keep old copies of these files where overwriting cannot reach them; only "
    "full-disk encryption protects them";

// The folder as the note names it: without its final slash.
std::string FolderOf(const std::string& path) {
  const std::string folder = platform::FolderPart(path);
  if (folder.empty()) return std::string(".");
  // "docs/" becomes "docs", while the root "/" keeps its only slash.
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

}  // namespace

std::string OverwriteReachNote(const std::string& folder, const platform::FileSystemKind& kind,
                               std::optional<bool> rotational) {
  // An unknown device compares unequal to false, so it is not called solid-state.
  const bool solidState = rotational == false;
  const auto consequence = ConsequenceOf(kind.overwrite);
  if (!consequence && !solidState) return "";
  std::string note = "Note: ";
  note.append(folder);
  if (consequence) {
    note.append(" is on ").append(kind.name).append(" (").append(consequence->what);
    note.append("): ").append(consequence->effect).append(".");
    if (solidState)
      note.append(" It is also on a solid-state drive: ").append(kSolidState).append(".");
  } else {
    note.append(" is on a solid-state drive: ").append(kSolidState).append(".");
  }
  return note.append(" Deleting them anyway.");
}

std::string SharedBlocksNote(const std::string& name) {
  return "Note: " + name +
         " shares its blocks with another file (a reflinked copy or a snapshot): overwriting "
         "cannot reach them while that copy exists. Deleting it anyway.";
}

void OverwriteNotes::BeforeOverwrite(Host& host, const std::string& path, int descriptor) {
  const std::string folder = FolderOf(path);
  // The true is a placeholder until the query below. The key is the folder as spelled, so "docs"
  // and "./docs" count as two.
  auto [entry, first] = inPlace_.try_emplace(folder, true);
  if (first) {
    // An unknown kind is taken as in place; its empty name is never printed, because that kind has
    // no consequence.
    const platform::FileSystemKind kind = platform::KindOfFileSystemAt(folder).value_or(
        platform::FileSystemKind{"", platform::Overwrite::InPlace});
    entry->second = kind.overwrite == platform::Overwrite::InPlace;
    const std::string note = OverwriteReachNote(folder, kind, platform::IsRotationalDevice(folder));
    if (!note.empty()) host.Note(note);
  }
  // Where no block is overwritten in place the folder's note said it all;
  // elsewhere (XFS, for one) a reflinked file is the exception.
  if (entry->second && platform::HasSharedExtents(descriptor) == true) {
    host.Note(SharedBlocksNote(platform::FileNameOf(path)));
  }
}

}  // namespace quillbox::containers
