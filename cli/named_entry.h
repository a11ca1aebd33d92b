// A name given on the command line, looked at once through the open folder
// that holds it: the checks made before a command acts (is it there, is it a
// folder, a link, a regular file, does it look like a container) answer for
// that one look and that folder, never for the path resolved afresh for each
// question. Only what a message says is decided here; what is read or written
// is opened again, and checked again, by the operation itself.
#pragma once

#include <optional>
#include <string>

#include "platform/folder.h"

namespace quillbox::cli {

struct NamedEntry {
  // Looks at `path` as the system reads it, through the folder that holds
  // its last part.
  explicit NamedEntry(const std::string& path);

  // Nothing when the folder that holds the name cannot be opened: then
  // nothing can be found under it either.
  std::optional<platform::Folder> folder;
  std::string name;
  std::optional<platform::FolderEntryInfo> entry;   // the name itself; nothing: no such entry
  std::optional<platform::FolderEntryInfo> target;  // what it leads to, links followed

  bool Is(platform::FolderEntryInfo::Kind kind) const { return entry && entry->kind == kind; }
  bool LeadsTo(platform::FolderEntryInfo::Kind kind) const {
    return target && target->kind == kind;
  }
};

// What a file operand must be before an operation is given it, as the
// window's file dialog guarantees: something that is not a folder, or a
// link (the operation says what it does with one that leads nowhere).
bool IsNamedFile(const NamedEntry& named);

}  // namespace quillbox::cli
