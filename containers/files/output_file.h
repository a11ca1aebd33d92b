// A file an operation makes (a container, a decrypted file, a saved
// document): written where no one sees it, private (mode 0600), and given its
// real name only when it is complete and on the device.
//
// Where the file system allows it the file is made without any name
// (O_TMPFILE) and linked into its folder when complete, so that a crash,
// even kill -9, leaves nothing behind at all. Elsewhere it is written under a
// temporary name (see platform/temporary_name.h), held locked while it is
// written, and renamed into place; a crash then leaves at most that
// obviously temporary file, which a later run removes. Every other way out
// removes it at once.
//
// Every failure is an ETargetError naming the target, the file the user
// knows: a failure of where the output goes (a full disk, a folder that takes
// no files), which ends a batch.
#pragma once

#include <memory>
#include <string>

#include "platform/file_opener.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace quillbox::containers {

// The output's target failed: it could not be created, written, synced or
// given its name.
class ETargetError : public platform::EFileError {
 public:
  using platform::EFileError::EFileError;
};

// `file` with every failure turned into an ETargetError: for files that
// serve an output on its way (a staging file).
std::unique_ptr<platform::File> AsTargetFile(std::unique_ptr<platform::File> file);

// A private file (mode 0600) in `folder` that no one else can open while it
// is written: without a name where the file system allows it, else under a
// fresh temporary name, given back in `temporaryName` (empty for none).
// Messages call it `shown`; every failure is an ETargetError.
std::unique_ptr<platform::File> CreateUnseenFile(platform::FileOpener& opener,
                                                 const platform::Folder& folder,
                                                 const std::string& shown,
                                                 std::string& temporaryName);

class OutputFile {
 public:
  // An output for `target`, a name in `folder` (which must outlive it).
  OutputFile(platform::FileOpener& opener, const platform::Folder& folder, std::string target);
  // An output for the path `target`, in the folder that holds it.
  OutputFile(platform::FileOpener& opener, const std::string& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  platform::File& File() { return *file_; }

  // Gives the file `attributes`' mode and times (never wider than what the
  // caller passes), then, in the order PublishInOrder keeps (see
  // publishing.h), syncs the data, gives it the target's name without
  // replacing anything (a free variant of the target when something took
  // that name meanwhile), and syncs the folder. Returns the path it was
  // published under.
  std::string Publish(const platform::FileAttributes& attributes);
  // The same, replacing the regular file that has the target's name (a save
  // over the document's own file); anything else there is refused.
  void PublishOver(const platform::FileAttributes& attributes);

  // Publish in steps, for a caller that waits for the device together with
  // other files (see device_group.h): Complete() gives the file its mode and
  // times; PublishInOrder (publishing.h) then waits until File() is on the
  // device, names it through Reveal() as Publish does (RevealAs under a name
  // of its own choosing: a hidden container's GUID, `nextName` being asked
  // again while the name it gives is taken), and waits for the folder, a
  // failed wait being FolderNotSynced.
  void Complete(const platform::FileAttributes& attributes);
  std::string Reveal();
  // Reveal over the regular file that has the target's name, in one rename
  // (anything else there is refused): for a caller that has just checked
  // that file is the one it means to replace.
  std::string RevealOver();
  template <typename NextName>
  std::string RevealAs(NextName nextName) {
    std::string name = nextName();
    while (!LinkAs(name)) name = nextName();
    return Named(name);
  }
  [[noreturn]] static void FolderNotSynced(const std::string& shown, int error_number);

 private:
  void Create(platform::FileOpener& opener);
  // Gives the finished file the name `name`: false when something has that
  // name; raises on any other failure.
  bool LinkAs(const std::string& name);
  // The file has its name `name`: it is closed and no longer removed.
  std::string Named(const std::string& name);
  [[noreturn]] void Fail(const char* what, int error_number) const;

  std::unique_ptr<platform::Folder> ownFolder_;  // for a target given as a path
  const platform::Folder& folder_;
  std::string target_;     // a name in folder_
  std::string temporary_;  // empty while the file has no name
  std::unique_ptr<platform::File> file_;
  bool published_ = false;
};

}  // namespace quillbox::containers
