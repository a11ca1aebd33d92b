// The waits of a group of file operations for the device, served together.
//
// Making a file durable costs one round trip to the device, and on a folder
// of small files those round trips are nearly all the time spent. An
// operation that runs in a group does not wait for its file or folder on its
// own: it stops at the wait (see file_task.h), and once every operation in
// the group has stopped at one, the group starts the writeback of every file
// waited for, syncs them back to back (the first sync commits the journal for
// all of them), syncs each folder once, and lets them all go on. Each
// operation still takes its steps in its own order, each only after the one
// before reached the device, so no guarantee of a single file changes: the
// group only puts the waits of several files together.
//
// The device's part of a round (the flushes and syncs) runs on a thread of
// its own, and the caller may go on meanwhile with files outside the group
// (see Advance): the next group is read and enciphered while this one waits
// for the device. The tasks themselves only ever run on the caller's thread.
//
// Without a group (nullptr) every wait is an immediate sync.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "containers/core/executor.h"
#include "containers/files/file_task.h"
#include "platform/checked_file.h"
#include "platform/file_stream.h"
#include "platform/folder.h"

namespace quillbox::containers {

class DeviceGroup;

// Waits until what was written to `file` is on the device; raises what
// File::Sync raises.
class FileOnDevice {
 public:
  FileOnDevice(DeviceGroup* group, platform::File& file) : group_(group), file_(file) {}
  bool await_ready();
  void await_suspend(std::coroutine_handle<> waiting);
  void await_resume() const;

 private:
  friend class DeviceGroup;
  bool Flush();
  void Sync();

  DeviceGroup* group_;
  platform::File& file_;
  std::coroutine_handle<> waiting_;
  std::exception_ptr error_;
};

// Waits until the creations, renames and removals in `folder` are on the
// device; gives 0, or the error number of a sync that failed.
class FolderOnDevice {
 public:
  FolderOnDevice(DeviceGroup* group, const platform::Folder& folder)
      : group_(group), folder_(folder) {}
  bool await_ready();
  void await_suspend(std::coroutine_handle<> waiting);
  int await_resume() const { return error_; }

 private:
  friend class DeviceGroup;

  DeviceGroup* group_;
  const platform::Folder& folder_;
  std::coroutine_handle<> waiting_;
  int error_ = 0;
};

// Moves `file` aside to a fresh temporary name (CheckedFile::MoveAside) and
// waits until that move is on the device: the step before anything
// destructive (an overwrite) is written to a file. A power cut brings back
// the file system's last committed state, and syncing the file does not
// commit its folder entry: without the wait, the file's real name could come
// back over blocks overwritten since. In a group the wait is the folder's
// one sync of the round, shared with the other files moved aside in it.
//
// When the folder cannot be synced nothing may be overwritten: the file is
// given its name back (a free variant of it when something took the name
// meanwhile), whole as it was, and the caller keeps it and says so.
class MovedAside {
 public:
  enum class State {
    Aside,      // aside, and the move on the device: it may be overwritten
    NotMoved,   // the move failed (`error` is its errno); the file has its name
    NotSynced,  // the folder sync failed (`error`): the file, whole, is named
                // file.Name() again (still a temporary name if no name could
                // be given back)
  };
  struct Result {
    State state;
    int error;
  };

  MovedAside(DeviceGroup* group, platform::CheckedFile& file)
      : file_(file), name_(file.Name()), folder_(group, file.Place()) {}
  bool await_ready();
  void await_suspend(std::coroutine_handle<> waiting) { folder_.await_suspend(waiting); }
  Result await_resume();

 private:
  platform::CheckedFile& file_;
  std::string name_;  // the real name it had
  FolderOnDevice folder_;
  int moveError_ = 0;
  bool moved_ = false;
};

// Closes a file the task has removed. The last close of a removed file
// frees its blocks, which on a file system mounted with discard waits for
// the device to drop them (about half a second a gibibyte). A large file
// (kCloseElsewhereBytes on) is handed to a short-lived process of its own,
// which holds its last descriptor and ends at once, so that the wait falls on
// nobody: not the batch, not the group, not even this process's end. Smaller
// files, or a large one when no process can be started, are closed in a
// group on a thread of its own, which neither the batch nor the group's other
// tasks wait for, and without a group here. A close error of a removed file is
// of no concern: what it held is meant to be gone.
void CloseRemoved(DeviceGroup* group, platform::CheckedFile& file);

// From this size on a removed file is closed by a process of its own: below
// it, the blocks' release costs less than starting one.
inline constexpr std::uint64_t kCloseElsewhereBytes = 8 << 20;

class DeviceGroup {
 public:
  // Told when a task has ended: its outcome, or the error it ended with.
  using Ended = std::function<void(Outcome outcome, std::exception_ptr error)>;

  DeviceGroup() = default;
  DeviceGroup(const DeviceGroup&) = delete;
  DeviceGroup& operator=(const DeviceGroup&) = delete;
  // Abandon()s what is left.
  ~DeviceGroup();

  // Runs `task` until its first wait and keeps it; `ended` is called when it
  // ends, at once for a task that never waits. Not while a round is on its
  // way (a std::logic_error): the group's tasks must all be waiting when a
  // round starts.
  void Start(FileTask task, Ended ended);
  // Whether the device is serving a round for this group.
  bool RoundOnItsWay() const { return round_.Pending(); }
  // The tasks started and not yet ended.
  std::size_t Size() const { return tasks_.size(); }
  // Takes the group on by one round at most: when the device has served the
  // round on its way (with `wait`, once it has), the tasks that waited for it
  // go on to their next wait or end, and the next round is set on its way.
  // Without `wait` it returns at once when the device is not done yet.
  // Returns true once every task has ended.
  bool Advance(bool wait);
  // Serves the waits until every task has ended.
  void Drain();
  // Ends the group at once: joins the round on its way, abandons the tasks
  // not yet ended (their frames' destructors run, see file_task.h) and joins
  // the closings. For an owner whose tasks use what it holds beside the
  // group: it abandons them first, then lets go of the rest.
  void Abandon();

 private:
  friend class FileOnDevice;
  friend class FolderOnDevice;
  friend void CloseRemoved(DeviceGroup* group, platform::CheckedFile& file);
  struct Running {
    FileTask task;
    Ended ended;
  };
  struct Waits {
    std::vector<FileOnDevice*> files;
    std::vector<FolderOnDevice*> folders;
  };
  // Sets the waits gathered so far on their way to the device, unless a
  // round is on its way already; false when there is nothing to serve.
  bool StartRound();
  static void Serve(const Waits& waits);
  // Sets the closing of the removed files on its way.
  void CloseRemovedFiles();
  static void Resume(const Waits& waits);
  void EndFinished();

  std::vector<Running> tasks_;
  Waits waiting_;  // gathered for the next round
  // The round on its way: its thread alone touches served_ (and the waits'
  // answers in it) until the caller has joined it.
  Waits served_;
  Task round_;
  std::vector<std::unique_ptr<platform::File>> removed_;  // to be closed
  // Closings on their way; no task waits for them, the group's end joins them.
  std::vector<Task> closings_;
};

}  // namespace quillbox::containers
