// A file an operation makes (a container, a decrypted file, a saved
// document): written under an obviously temporary name in its target's
// folder, created exclusively with mode 0600 and never through a link, and
// given its real name only when it is complete and on the device. A crash
// leaves at most the temporary file, never a real-looking partial one; every
// other way out removes it.
//
// Errors while it is written name the target, the file the user knows, not
// the temporary name.
#pragma once

#include <memory>
#include <string>

#include "platform/file_opener.h"
#include "platform/file_system.h"

namespace quillbox::containers {

class OutputFile {
 public:
  // Raises platform::EFileError (naming `target`) when the folder takes no
  // new file.
  OutputFile(platform::FileOpener& opener, std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  platform::File& File() { return *file_; }
  const std::string& TemporaryPath() const { return temporary_; }

  // Syncs the data, gives the file `attributes`' mode and times (never wider
  // than what the caller passes), renames it to the target without replacing
  // anything (a free variant of the target when something took that name
  // meanwhile), and syncs the folder. Returns the path it was published
  // under. Raises platform::EFileError naming the target on any failure; the
  // temporary file is then removed.
  std::string Publish(const platform::FileAttributes& attributes);
  // The same, replacing whatever has the target's name (a save over the
  // document's own file).
  void PublishOver(const platform::FileAttributes& attributes);
  // The same under a name of its own choosing (a hidden container's GUID):
  // `nextName` is asked again while the name it gives is taken.
  template <typename NextName>
  std::string PublishAs(const platform::FileAttributes& attributes, NextName nextName) {
    Finish(attributes);
    std::string path = nextName();
    while (!RenameInto(path)) path = nextName();
    return Published(path);
  }

 private:
  void Finish(const platform::FileAttributes& attributes);
  // False when something has that name; raises on any other failure.
  bool RenameInto(const std::string& path);
  std::string Published(const std::string& path);

  std::string target_;
  std::string temporary_;
  std::unique_ptr<platform::File> file_;
  bool published_ = false;
};

}  // namespace quillbox::containers
