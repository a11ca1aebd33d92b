// The files of one encrypt, decrypt or secure-delete batch, in the window and
// in the command-line companion alike: the files named (chosen in a dialog,
// dropped, given as arguments) in their order and what the named folders
// hold, walked before any work starts, so that the count and the total size
// are known up front and the outputs the work creates are never taken up
// again.
//
// Every file goes through the same per-file operation as a named file, and
// the summary line counts them all. Inside a folder, files the batch is not
// for (what is encrypted already, for encryption; what is not a file
// container, for decryption, including a braced name whose content is not
// random data) are left alone without a line of their own and counted in one
// line at the end (a file with an encrypted file's name whose content is
// plain is not encrypted already: it gets its line and counts as refused), so
// that running a batch on a folder twice does nothing the second time and
// says so. What is no file at all (links, which are never followed, named
// pipes, devices, sockets) is left alone by policy: a line each, one count at
// the end, and no failure. What the walk could not read (a folder without
// permission, an entry that cannot be examined or was replaced) is logged and
// counted as skipped. A stop takes effect between two files, never inside
// one.
//
// Every file is handed to the operation as a name in an open folder: a named
// file in the folder that holds it, a walked file in its folder opened
// anew from the walked root down, each folder on the way checked against the
// walk (see folder_walk.h), so nothing is reached through a folder replaced
// or swapped for a link meanwhile. A batch never takes up the files it must
// not consume (see LeaveAlone) nor the temporary files of an interrupted run:
// those it removes instead, in every folder it works in (see leftovers.h).
//
// The files are worked on in groups (see device_group.h): each file's
// operation runs until it must wait for the device, the next file starts,
// and the group's waits are served together. A group ends after 64 files or
// 32 MiB, before a file the group already holds comes up again (a file named
// twice), and at the end of the batch; a file of 8 MiB or more goes alone.
// A stop or an error ends the group in hand, every file of it finished, and
// starts no other.
//
// The batch also ends itself, the same way for the window and the command
// line: the file in hand when an error ends the batch counts as failed; after
// a complete deletion the folders it emptied go; then come the closing lines,
// "N files deleted" (the files whose deletion was done) and the summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "containers/batch/batch_summary.h"
#include "containers/batch/folder_walk.h"
#include "containers/core/host.h"
#include "containers/core/outcome.h"
#include "containers/files/device_group.h"
#include "containers/files/file_task.h"
#include "platform/folder.h"

namespace quillbox::containers {

// Verify: the containers a decryption would take up, judged without
// writing anything (not even the removal of an interrupted run's leftovers).
enum class BatchKind { Encrypt, Decrypt, Verify, Delete };

// How many files go in a group, and how many groups are in hand at most,
// for the process's limit of open descriptors (none: no limit).
struct GroupShape {
  // While the device works on up to two groups, the next one fills.
  static constexpr std::size_t kMostGroups = 3;
  std::size_t files = 64;
  std::size_t groups = kMostGroups;
};
GroupShape GroupShapeFor(std::optional<std::uint64_t> descriptorLimit);

class FileBatch {
 public:
  // Works on the file `name` in `folder`, its waits for the device joining
  // `group`.
  using Operation = std::function<FileTask(const platform::Folder& folder, const std::string& name,
                                           DeviceGroup& group)>;
  // Asked before each file: why the batch must stop ("Cancelled"), or nothing.
  using StopReason = std::function<std::optional<std::string>()>;

  // Walks the folders among `paths` when `walkFolders`; otherwise a folder
  // is handed on like a file (to `CheckNamed`, see below).
  FileBatch(std::vector<std::string> paths, BatchKind kind, Host& host, bool walkFolders);

  // The files the batch will work on: the named ones and the ones in folders
  // that it is for.
  std::size_t FileCount() const { return fileCount_; }
  // Their sizes as seen before the work, in the order of the work (0 for a
  // named path that is not a readable file).
  const std::vector<std::uint64_t>& Sizes() const { return sizes_; }
  // Some named path is a folder that is walked (a named link to one is
  // planned only to be refused).
  bool HasFolders() const;
  BatchKind Kind() const { return kind_; }

  // Asked before a named path (not one found in a folder) is worked on;
  // false counts it as skipped. Unset: every named path is worked on.
  std::function<bool(const std::string&)> CheckNamed;
  // Called after each file of Sizes() is finished, worked on or not.
  std::function<void()> FileFinished;
  // Called when the operation on a file has ended, with the file's path and
  // its outcome.
  std::function<void(const std::string& path, Outcome outcome)> FileEnded;
  // Called with the path of the file whose error ends the batch, just before
  // the error leaves Run.
  std::function<void(const std::string& path)> ErrorFrom;
  // Called as each file is counted in the summary, worked on or not, with
  // its path ("" for the one an error that no file raised ends) and its
  // outcome: the files of a report that goes file by file.
  std::function<void(const std::string& path, Outcome outcome)> Counted;
  // Writes the summary that ends the batch; unset, it is logged as its line.
  std::function<void(const BatchSummary& summary)> Summarise;

  // The file `path` leads to (links followed), wherever the batch meets it,
  // is left as it is with the line "Leaving <where it met it> alone: <why>", and counted
  // nowhere: the password file in use, an output of the same command, the
  // document open in the window. Nothing when no file has that path.
  void LeaveAlone(const std::string& path, const std::string& why);

  // Runs `op` on every file until `stop` gives a reason, then ends the
  // batch (see above) with `summary`. Returns false when stopped. An error
  // that ends the batch leaves after the closing lines.
  bool Run(BatchSummary& summary, const Operation& op, const StopReason& stop);

 private:
  struct Item {
    std::string path;
    int plan = -1;  // the index in plans_ of a walked folder
  };
  struct Untouchable {
    std::uint64_t device, inode;
    std::string why;
  };
  using SharedFolder = std::shared_ptr<const platform::Folder>;
  // One file to start: where it is, and what the group knows of it.
  struct FileToStart {
    SharedFolder folder;
    std::string name;
    std::string path;
    std::uint64_t size = 0;
    std::pair<std::uint64_t, std::uint64_t> identity;  // device and inode
  };
  bool Wants(const FolderEntry& entry) const;
  bool RunAll(BatchSummary& summary, const Operation& op);
  bool RunFile(const std::string& path, BatchSummary& summary, const Operation& op);
  bool RunPlan(const FolderPlan& plan, BatchSummary& summary, const Operation& op);
  // The files whose operations wait for the device together, the folders
  // they work in (kept open until the group ends), and which files they are.
  struct Group {
    std::uint64_t bytes = 0;
    std::vector<SharedFolder> folders;
    std::set<std::pair<std::uint64_t, std::uint64_t>> files;
    DeviceGroup device;
    Group() = default;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    // The tasks abandoned with it still use their folders on the way out:
    // they go first, whatever the order of the fields.
    ~Group() { device.Abandon(); }
    // After its last task has ended.
    void Clear() {
      bytes = 0;
      folders.clear();
      files.clear();
    }
  };
  // Starts the operation on a file in the filling group, handing the group
  // over first or after as the group's limits say.
  void StartInGroup(FileToStart file, BatchSummary& summary, const Operation& op);
  void Ended(const std::string& path, Outcome outcome, const std::exception_ptr& error,
             BatchSummary& summary);
  // The filling group is complete: its waits go to the device while the next
  // group fills, the oldest served group ending first when no group would
  // be left free to fill.
  void HandOver();
  // Lets every file of the oldest served group finish.
  void EndOldest();
  // Whether a group in hand holds the file.
  bool InHand(const std::pair<std::uint64_t, std::uint64_t>& identity) const;
  std::size_t FilesInHand() const;
  // Lets every file in hand finish.
  void EndGroups();
  // An encryption meets a file it leaves alone for its name whose content is
  // plain; `openFolder` opens the entry's folder into `folder`.
  bool NotEncryptedAfterAll(const FolderEntry& entry, const std::function<void()>& openFolder,
                            const SharedFolder& folder);
  bool StopNow();
  // Whether the file is one to leave alone; if so, says so.
  bool LeftAlone(std::uint64_t device, std::uint64_t inode, const std::string& path);
  // Removes the leftovers of interrupted runs, once per folder.
  void Tidy(const platform::Folder& folder);
  // Says which folder the next log lines are about, unless the last one did.
  void Announce(const std::string& folder);
  void Finished();
  // After a deletion: removes the walked folders left empty, deepest first,
  // with a line for each folder removed or kept.
  void RemoveEmptiedFolders();
  void Conclude(const BatchSummary& summary);
  // Adds `outcome` to the summary and tells Counted.
  void Count(BatchSummary& summary, const std::string& path, Outcome outcome);

  BatchKind kind_;
  Host& host_;
  std::vector<Item> items_;
  std::vector<FolderPlan> plans_;
  std::vector<std::uint64_t> sizes_;
  std::size_t fileCount_ = 0;
  std::size_t reached_ = 0;
  std::size_t leftAlone_ = 0;
  std::size_t leftAloneSpecial_ = 0;  // links, pipes, devices, sockets in the folders
  bool stopped_ = false;
  std::string whyStopped_;
  StopReason stop_;
  std::vector<Untouchable> untouchables_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> tidied_;  // folders, by device and inode
  std::string lastFolder_;  // the folder the last "In folder" line named

  // The groups in hand: the served ones, oldest first, whose waits the device
  // works on, and the one filling meanwhile; the rest are free.
  GroupShape shape_;
  Group groups_[GroupShape::kMostGroups];
  std::deque<Group*> served_;
  Group* filling_ = &groups_[0];
  // The first error that ended a file's operation, which ends the batch.
  std::exception_ptr error_;
  std::string errorPath_;
};

// What a set of files and folders holds (folders walked, links not
// followed): how many files are encrypted already by their names (the ones an
// encryption leaves alone) and how many are not. Tells whether an encryption or a decryption is
// meant.
struct ContainerCount {
  std::size_t encrypted = 0;
  std::size_t plain = 0;
};
ContainerCount CountContainers(const std::vector<std::string>& paths, bool encryptFileNames);

// The question before a secure deletion of `count` named paths, `named`
// being the one it names: the plain question for files alone; with
// folders, how many files they hold and that the folders left empty go too.
std::string SecureDeleteBatchQuestion(const std::string& named, std::size_t count,
                                      const FileBatch& batch);

}  // namespace quillbox::containers
