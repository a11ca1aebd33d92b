// File-system calls on paths that look and measure. None of them raises: each
// answers what it found or whether it succeeded, and callers decide what a
// failure means. Nothing here renames or removes a file by its path: that is
// done only through what was opened and checked (see checked_file.h).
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

// What identifies a file's content at one moment: which file it is, how
// long, and when it last changed (any change, by anyone, moves the change
// time). Two snapshots that compare equal saw the same, untouched file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t changeSeconds = 0;
  std::int64_t changeNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The attributes a round trip gives back, as `cp -p` does (less ownership).
struct FileAttributes {
  std::uint32_t mode = 0;  // permission bits only
  std::int64_t accessSeconds = 0, accessNanoseconds = 0;
  std::int64_t modifySeconds = 0, modifyNanoseconds = 0;
  std::uint64_t links = 1;  // names the file has (hard links)
  bool regular = false;     // a regular file (not a folder, FIFO, device, socket)
};

// Attributes for a file written just now: `mode`, and the present time.
FileAttributes FreshAttributes(std::uint32_t mode);

// Of the open file, or of the path (links followed); nothing when it cannot
// be examined.
std::optional<FileIdentity> IdentityOf(int descriptor);
std::optional<FileIdentity> IdentityOf(const std::string& path);
std::optional<FileAttributes> AttributesOf(int descriptor);
std::optional<FileAttributes> AttributesOf(const std::string& path);
// Gives the open file `attributes`' permission bits and times.
bool ApplyAttributes(int descriptor, const FileAttributes& attributes);

// Size in bytes as 64 bits (symbolic links followed), or nothing when the
// path cannot be examined.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Starts writing the file's dirty pages in [offset, offset + length) to the
// device without waiting, so that a later fdatasync finds less to do.
bool StartWriteback(int descriptor, std::uint64_t offset, std::uint64_t length);

// How many descriptors the process may have open (its soft limit); nothing
// when there is no limit or it cannot be read.
std::optional<std::uint64_t> DescriptorLimit();

}  // namespace quillbox::platform
