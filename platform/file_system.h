// File-system calls on paths. None of them raises: each answers what it found
// or whether it succeeded, and callers decide what a failure means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillbox::platform {

// A file that is not a directory exists at path (symbolic links followed).
bool FileExists(const std::string& path);
// A directory exists at path (symbolic links followed).
bool DirectoryExists(const std::string& path);
// Something, of any kind, has this name: a dangling link counts too.
bool EntryExists(const std::string& path);
// path itself is a symbolic link (not followed).
bool IsSymbolicLink(const std::string& path);

// Size in bytes as 64 bits (symbolic links followed), or nothing when the
// path cannot be examined.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Creates an empty regular file that did not exist (mode 0666 less the
// umask), never following a link. Returns 0, or the system's error number:
// EEXIST when something already has that name.
int CreateNewFile(const std::string& path);

// Gives `to` the permission bits of `from`.
bool CopyFileMode(const std::string& from, const std::string& to);

// Replaces `to` if it exists.
bool RenameFile(const std::string& from, const std::string& to);
// Fails (false, nothing changed, errno EEXIST) when `to` exists. On file systems that
// cannot rename atomically without replacing, falls back to a check and a
// rename, which a concurrent creator of `to` could still race.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Removes a file or a link (never follows it).
bool DeleteFile(const std::string& path);
// Sets the file's length, cutting or extending with zeros.
bool TruncateFile(const std::string& path, std::uint64_t size);
// Starts writing the file's dirty pages in [offset, offset + length) to the
// device without waiting, so that a later fdatasync finds less to do.
bool StartWriteback(int descriptor, std::uint64_t offset, std::uint64_t length);

// Makes a rename, creation or removal of `path` reach the device by syncing
// the folder that holds it. Only "/" separates folders here: this is the
// system's own view of the path.
bool SyncFolderOf(const std::string& path);

}  // namespace quillbox::platform
