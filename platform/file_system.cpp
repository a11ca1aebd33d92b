/*
 * Answers questions about paths and open descriptors through the stat family, and sets permission
 * bits, times and writeback on a descriptor. A failed system call comes back as false or an empty
 * optional. IdentityOf and AttributesOf each have a path form and a descriptor form that share one
 * converter, so their results can be compared with each other. Attributes read by AttributesOf or
 * made by FreshAttributes can be handed to ApplyAttributes.
 */
#include "platform/file_system.h"

#include <sys/resource.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillbox::platform {

// Anything but a directory counts, so a FIFO, socket or device also gives true.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

namespace {

FileIdentity IdentityFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

FileAttributes AttributesFrom(const struct stat& st) {
  FileAttributes a;
  // Set-user-ID, set-group-ID and sticky bits are dropped: 04755 becomes 0755.
  a.mode = st.st_mode & 0777;
  a.accessSeconds = st.st_atim.tv_sec;
  a.accessNanoseconds = st.st_atim.tv_nsec;
  a.modifySeconds = st.st_mtim.tv_sec;
  a.modifyNanoseconds = st.st_mtim.tv_nsec;
  a.links = static_cast<std::uint64_t>(st.st_nlink);
  a.regular = S_ISREG(st.st_mode);
  return a;
}

}  // namespace

FileAttributes FreshAttributes(std::uint32_t mode) {
  FileAttributes a;
  a.mode = mode & 0777;
  // futimens takes the current time when the nanoseconds hold UTIME_NOW and ignores the seconds,
  // which stay 0 here.
  a.accessNanoseconds = UTIME_NOW;
  a.modifyNanoseconds = UTIME_NOW;
  a.regular = true;
  return a;
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
  struct stat st {};
  if (::fstat(descriptor, &st) != 0) return std::nullopt;
  return IdentityFrom(st);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityFrom(st);
}

std::optional<FileAttributes> AttributesOf(int descriptor) {
  struct stat st {};
  if (::fstat(descriptor, &st) != 0) return std::nullopt;
  return AttributesFrom(st);
}

std::optional<FileAttributes> AttributesOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return AttributesFrom(st);
}

bool ApplyAttributes(int descriptor, const FileAttributes& attributes) {
  const struct timespec times[2] = {{attributes.accessSeconds, attributes.accessNanoseconds},
                                    {attributes.modifySeconds, attributes.modifyNanoseconds}};
  // A failed fchmod skips the times; if only futimens fails, the new mode stays in place. The
  // links and regular fields play no part.
  return ::fchmod(descriptor, attributes.mode & 0777) == 0 && ::futimens(descriptor, times) == 0;
}

bool StartWriteback(int descriptor, std::uint64_t offset, std::uint64_t length) {
  // To sync_file_range a length of 0 means through to the end of the file, not an empty range.
  return ::sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length),
                           SYNC_FILE_RANGE_WRITE) == 0;
}

std::optional<std::uint64_t> DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return limit.rlim_cur;
}

}  // namespace quillbox::platform
