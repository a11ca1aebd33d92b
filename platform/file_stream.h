// A stream over a file, opened with POSIX open(2) and held under non-blocking
// advisory locks of both kinds for its whole life: an exclusive flock, and an
// open-file-description lock (exclusive when the file is open for writing,
// shared for reading) that meets the locks fcntl and lockf take. Opening fails
// while another process holds a conflicting lock of either kind.
//
// I/O is buffered, so the 8192-byte pieces the cipher stream operations move
// cost no system call each: reads fill a 256 KiB buffer, writes collect in it.
// Large requests bypass the buffer. Close() (or Sync()) reports any deferred
// write failure; the destructor closes quietly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/wiped_block.h"

namespace quillbox::platform {

// A file could not be opened, created, read or written. The message names the
// file and the system's reason; both are also kept as fields, so that a caller
// that names the file differently builds a new message instead of editing this
// one. errno is 0 where the failure has no system error behind it.
class EFileError : public Error {
 public:
  explicit EFileError(const std::string& message) : Error(message) {}
  EFileError(const std::string& message, std::string path, int error_number)
      : Error(message), path_(std::move(path)), errno_(error_number) {}
  const std::string& Path() const { return path_; }
  int ErrorNumber() const { return errno_; }

 private:
  std::string path_;
  int errno_ = 0;
};

// The message for a failed `what` ("Cannot write file") on `path`.
std::string DescribeFailure(const char* what, const std::string& path, int error_number);

enum class FileMode {
  Read,       // existing file, read only
  Write,      // existing file, write only, not truncated
  ReadWrite,  // existing file, read and write
  Create,     // create or truncate, write (and read)
  CreateNew,  // create only if absent (O_EXCL, mode 0600), never following a link
  // A file without a name in the folder (O_TMPFILE, mode 0600), which no one
  // else can open and which vanishes with the process unless it is linked
  // into the folder; file systems without it refuse (EOPNOTSUPP, EISDIR).
  Unnamed,
};

// Where a file is opened: a name relative to an open folder, or a path
// relative to the working folder (folder == kWorkingFolder). `shown` is what
// messages call the file. Opening relative to a folder never follows a link
// in the last place of the name, and never blocks on a named pipe.
struct FileAt {
  static constexpr int kWorkingFolder = -100;  // AT_FDCWD
  int folder = kWorkingFolder;
  std::string name;
  std::string shown;
};

class FileStream final : public File {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  FileStream(const std::string& path, FileMode mode);
  FileStream(const FileAt& at, FileMode mode);
  ~FileStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override { return position_; }
  void SetPosition(std::uint64_t position) override;
  std::uint64_t Size() const override;
  void SetSize(std::uint64_t size) override;

  void Flush() override;
  void Sync() override;
  void Close() override;
  const std::string& Path() const override { return path_; }
  int Descriptor() const override { return fd_; }

 private:
  void OpenAt(const FileAt& at, FileMode mode);
  void Lock(const char* verb, bool forWriting);
  void DropReadAhead();
  void WriteThrough(const std::uint8_t* data, std::size_t count, std::uint64_t offset);
  std::size_t ReadThrough(std::uint8_t* data, std::size_t count, std::uint64_t offset);
  [[noreturn]] void Fail(const char* what, int error_number) const;

  std::string path_;
  int fd_ = -1;
  std::uint64_t position_ = 0;

  // One buffer serves either read-ahead or pending writes, never both. Made
  // when the file is open; each use wipes what it put there, and the end
  // wipes as far as it was ever used (a read or write that failed midway).
  std::optional<WipedBlock> buffer_;
  std::uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  std::size_t buffer_length_ = 0;    // valid bytes (read-ahead) or pending bytes (writes)
  bool buffer_dirty_ = false;        // true while it holds pending writes
};

}  // namespace quillbox::platform
