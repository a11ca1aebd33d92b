// Where overwriting a file cannot reach its old data, said before it happens:
// secure deletion and the overwrite step of encryption go on as designed, but
// the user learns when the old copies may survive on the disk (a
// copy-on-write, log-structured, memory or network file system, a solid-state
// drive, or blocks shared with another file).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "containers/core/host.h"
#include "platform/file_system_kind.h"

namespace quillbox::containers {

// The note for the files of `folder`, held on a file system of `kind` on a
// device that is `rotational` (nothing: unknown); empty when an overwrite
// reaches the old data there as far as we can tell.
std::string OverwriteReachNote(const std::string& folder, const platform::FileSystemKind& kind,
                               std::optional<bool> rotational);

// The note for one file whose blocks are shared with another file.
std::string SharedBlocksNote(const std::string& name);

// Gives each note once per batch: the folder's note before the first of its
// files is overwritten, a file's own note before that file is.
class OverwriteNotes {
 public:
  // A new batch: every folder gets its note again.
  void BeginBatch() { inPlace_.clear(); }
  // Called before the file at `path`, open as `descriptor` (or -1), is
  // overwritten; notes through host.Note.
  void BeforeOverwrite(Host& host, const std::string& path, int descriptor);

 private:
  // The folders noted in this batch: whether their file system overwrites in place.
  std::map<std::string, bool> inPlace_;
};

}  // namespace quillbox::containers
