// How the container operations open the files they read and write. The
// product opens real files; tests hand the operations an opener whose files
// fail on purpose (a disk that fills up after N bytes).
#pragma once

#include <memory>
#include <string>

#include "platform/file_stream.h"

namespace quillbox::platform {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens the file as a FileStream would (locks included); raises EFileError.
  virtual std::unique_ptr<File> Open(const FileAt& at, FileMode mode) {
    return std::make_unique<FileStream>(at, mode);
  }
  // A path of the working folder, links followed.
  std::unique_ptr<File> Open(const std::string& path, FileMode mode) {
    return Open(FileAt{FileAt::kWorkingFolder, path, path}, mode);
  }
};

// The opener of real files, shared by every operation that is given none.
FileOpener& SystemFileOpener();

}  // namespace quillbox::platform
