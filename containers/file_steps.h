// Steps that the file pipelines (encryption, decryption, secure deletion)
// share: measuring, creating without replacing, copying with large buffers,
// and holding password copies.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace quillbox::containers {

// The largest file the 32-bit stream operations can take.
inline constexpr std::uint64_t kMaxFileSize = 4294967295u;

// The file's size, measured with the file opened for reading and writing (so
// a file another process holds locked raises platform::EFileError).
std::uint64_t MeasureByOpening(const std::string& path);

// Creates `path` empty, exclusively; when something has that name already it
// takes a free variant (MakeUniquePath) instead and changes `path`. Returns
// whether the name changed. Raises platform::EFileError when the file cannot
// be created.
bool CreateFreshFile(std::string& path);

// Copies exactly `count` bytes from `source`'s position to `destination`'s
// through one large buffer, which is wiped afterwards. Raises "Stream read
// error" when the source runs short.
void CopyBytes(platform::Stream& source, platform::Stream& destination, std::uint64_t count);

// Removes a file that an operation made and could not finish, ignoring errors.
void RemoveQuietly(const std::string& path);

// A file that an operation is making: removed when the object goes out of
// scope, unless Keep() was called once the file is complete.
class PartialFile {
 public:
  explicit PartialFile(std::string path) : path_(std::move(path)) {}
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// A copy of a secret string, wiped when it goes out of scope.
class SecretText {
 public:
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace quillbox::containers
