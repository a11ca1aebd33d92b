#include "platform/file_stream.h"

#include "platform/file_opener.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/secure_zero.h"

namespace quillbox::platform {
namespace {

int OpenFlags(FileMode mode) {
  switch (mode) {
    case FileMode::Read:
      return O_RDONLY;
    case FileMode::Write:
      return O_WRONLY;
    case FileMode::ReadWrite:
      return O_RDWR;
    case FileMode::Create:
      return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::CreateNew:
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    case FileMode::Unnamed:
      return O_RDWR | O_TMPFILE;
  }
  return O_RDONLY;
}

mode_t CreateMode(FileMode mode) {
  return mode == FileMode::Create ? 0666 : 0600;
}

EFileError Failure(const char* what, const std::string& path, int error_number) {
  return EFileError(DescribeFailure(what, path, error_number), path, error_number);
}

}  // namespace

std::string DescribeFailure(const char* what, const std::string& path, int error_number) {
  return std::string(what) + " \"" + path + "\". " + std::strerror(error_number);
}

FileStream::FileStream(const std::string& path, FileMode mode) : path_(path) {
  // A path of the working folder follows links, as the person who named it
  // expects; names relative to an open folder never do.
  OpenAt({FileAt::kWorkingFolder, path, path}, mode);
}

FileStream::FileStream(const FileAt& at, FileMode mode) : path_(at.shown) {
  OpenAt(at, mode);
}

void FileStream::OpenAt(const FileAt& at, FileMode mode) {
  // Truncation must wait until the lock is ours: O_TRUNC at open would empty a
  // file that another process is still working on.
  const bool truncate = mode == FileMode::Create;
  const bool relative = at.folder != FileAt::kWorkingFolder;
  int flags = (OpenFlags(mode) & ~O_TRUNC) | O_CLOEXEC;
  if (relative) flags |= O_NOFOLLOW | O_NONBLOCK;
  const char* verb =
      (mode == FileMode::Create || mode == FileMode::CreateNew || mode == FileMode::Unnamed)
          ? "Cannot create file"
          : "Cannot open file";
  const char* name = mode == FileMode::Unnamed && at.name.empty() ? "." : at.name.c_str();
  fd_ = ::openat(at.folder, name, flags, CreateMode(mode));
  if (fd_ < 0) throw Failure(verb, path_, errno);
  // O_NONBLOCK only kept a named pipe from blocking the open; reads and
  // writes of a regular file block as usual.
  if (relative) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  Lock(verb, mode != FileMode::Read);
  if (truncate && ::ftruncate(fd_, 0) != 0) {
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    throw Failure(verb, path_, e);
  }
  // Not cleared: only what is read or written into it is ever looked at, and
  // each use wipes what it put there. Clearing it cost more than small files'
  // whole encryption.
  buffer_.emplace(kBufferSize);
}

void FileStream::Lock(const char* verb, bool forWriting) {
  int e = 0;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    e = errno;
  } else {
    // The POSIX side: an open-file-description lock conflicts with the
    // record locks of fcntl and lockf, and (unlike those) belongs to this
    // open file, so closing another descriptor of ours cannot drop it.
    struct flock range {};
    range.l_type = forWriting ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &range) != 0) e = errno;
  }
  if (e == 0) return;
  ::close(fd_);
  fd_ = -1;
  if (e == EWOULDBLOCK || e == EAGAIN || e == EACCES) {
    throw EFileError(
        std::string(verb) + " \"" + path_ + "\". The file is in use by another process.", path_, e);
  }
  throw Failure(verb, path_, e);
}

FileStream::~FileStream() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; callers that care call Close() themselves.
  }
}

void FileStream::Fail(const char* what, int error_number) const {
  throw Failure(what, path_, error_number);
}

std::size_t FileStream::ReadThrough(std::uint8_t* data, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, data + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read file", errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileStream::WriteThrough(const std::uint8_t* data, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, data + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", errno);
    }
    if (n == 0) Fail("Cannot write file", EIO);
    done += static_cast<std::size_t>(n);
  }
}

void FileStream::DropReadAhead() {
  if (!buffer_dirty_) {
    secure_zero(buffer_->Data(), buffer_length_);
    buffer_length_ = 0;
  }
}

void FileStream::Flush() {
  if (fd_ < 0 || !buffer_dirty_) return;
  // Clear the pending state first: if the write fails, the same bytes must not
  // be written again by a later flush or by the destructor.
  const std::size_t length = buffer_length_;
  buffer_dirty_ = false;
  buffer_length_ = 0;
  WriteThrough(buffer_->Data(), length, buffer_offset_);
  secure_zero(buffer_->Data(), length);
}

std::size_t FileStream::Read(void* buffer, std::size_t count) {
  if (count == 0) return 0;
  Flush();
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const bool inside = buffer_length_ > 0 && position_ >= buffer_offset_ &&
                        position_ < buffer_offset_ + buffer_length_;
    if (inside) {
      const std::size_t at = static_cast<std::size_t>(position_ - buffer_offset_);
      const std::size_t n = std::min(count - done, buffer_length_ - at);
      std::memcpy(out + done, buffer_->Data() + at, n);
      done += n;
      position_ += n;
      continue;
    }
    DropReadAhead();
    const std::size_t wanted = count - done;
    if (wanted >= kBufferSize) {
      const std::size_t n = ReadThrough(out + done, wanted, position_);
      done += n;
      position_ += n;
      break;
    }
    buffer_offset_ = position_;
    try {
      buffer_length_ = ReadThrough(buffer_->Data(), kBufferSize, position_);
    } catch (...) {
      buffer_->Used(kBufferSize);  // what came before the failure is in it
      throw;
    }
    buffer_->Used(buffer_length_);
    if (buffer_length_ == 0) break;
  }
  return done;
}

void FileStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  if (fd_ < 0) Fail("Cannot write file", EBADF);
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  DropReadAhead();
  if (buffer_dirty_ && position_ != buffer_offset_ + buffer_length_) Flush();
  if (count >= kBufferSize) {
    Flush();
    WriteThrough(in, count, position_);
    position_ += count;
    return;
  }
  if (!buffer_dirty_) {
    buffer_offset_ = position_;
    buffer_length_ = 0;
    buffer_dirty_ = true;
  }
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = std::min(count - done, kBufferSize - buffer_length_);
    std::memcpy(buffer_->Data() + buffer_length_, in + done, n);
    buffer_length_ += n;
    buffer_->Used(buffer_length_);
    done += n;
    position_ += n;
    if (buffer_length_ == kBufferSize) {
      Flush();
      if (done < count) {
        buffer_offset_ = position_;
        buffer_dirty_ = true;
      }
    }
  }
}

void FileStream::SetPosition(std::uint64_t position) {
  position_ = position;
}

std::uint64_t FileStream::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("Cannot read file", errno);
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (buffer_dirty_) size = std::max<std::uint64_t>(size, buffer_offset_ + buffer_length_);
  return size;
}

void FileStream::SetSize(std::uint64_t size) {
  Flush();
  DropReadAhead();
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("Cannot write file", errno);
}

void FileStream::Sync() {
  Flush();
  if (::fdatasync(fd_) != 0) Fail("Cannot write file", errno);
}

void FileStream::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  DropReadAhead();
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0) Fail("Cannot close file", errno);
}

FileOpener& SystemFileOpener() {
  static FileOpener opener;
  return opener;
}

}  // namespace quillbox::platform
