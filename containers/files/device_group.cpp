#include "containers/files/device_group.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

#include "containers/format/file_names.h"
#include "platform/file_system.h"

namespace quillbox::containers {

bool FileOnDevice::await_ready() {
  if (group_ != nullptr) return false;
  Sync();
  return true;
}

void FileOnDevice::await_suspend(std::coroutine_handle<> waiting) {
  waiting_ = waiting;
  group_->waiting_.files.push_back(this);
}

void FileOnDevice::await_resume() const {
  if (error_) std::rethrow_exception(error_);
}

// A failed flush has let go of the bytes it could not write, so a sync after
// it would succeed without them: the failure is the wait's answer.
bool FileOnDevice::Flush() {
  try {
    file_.Flush();
    return true;
  } catch (...) {
    error_ = std::current_exception();
    return false;
  }
}

void FileOnDevice::Sync() {
  try {
    file_.Sync();
  } catch (...) {
    error_ = std::current_exception();
  }
}

bool FolderOnDevice::await_ready() {
  if (group_ != nullptr) return false;
  error_ = folder_.Sync() ? 0 : errno;
  return true;
}

void FolderOnDevice::await_suspend(std::coroutine_handle<> waiting) {
  waiting_ = waiting;
  group_->waiting_.folders.push_back(this);
}

bool MovedAside::await_ready() {
  moved_ = file_.MoveAside();
  if (!moved_) {
    moveError_ = errno;
    return true;
  }
  return folder_.await_ready();
}

MovedAside::Result MovedAside::await_resume() {
  if (!moved_) return {State::NotMoved, moveError_};
  const int error = folder_.await_resume();
  if (error == 0) return {State::Aside, 0};
  // Nothing has been written to it yet: it goes back under a real name whole.
  std::string name = name_;
  while (!file_.Rename(name) && errno == EEXIST) MakeUniquePath(file_.Place(), name);
  return {State::NotSynced, error};
}

namespace {

// The programs that may hold removed files to their last close, tried in
// order: any that reads its input to the end and does nothing else.
constexpr const char* kHolders[] = {"/usr/bin/cat", "/bin/cat"};

// Starts a holder with `files`' descriptors (the same numbers) and its input
// the reading end of `pipe`: nothing else of this process, no memory of it
// (spawned, not forked, so no copy of a key or a password ever outlives the
// page it was wiped in) and no handler or blocked signal. -1 when none could
// be started.
pid_t StartHolder(const std::vector<std::unique_ptr<platform::File>>& files, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  bool ready = true;
  for (const auto& file : files) {
    const int descriptor = file->Descriptor();
    // The standard streams are the holder's own; a file there stays here.
    // The same number kept clears close-on-exec for the holder alone.
    ready = ready && descriptor > STDERR_FILENO &&
            posix_spawn_file_actions_adddup2(&actions, descriptor, descriptor) == 0;
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  ready =
      ready && posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  pid_t pid = -1;
  char name[] = "cat";
  char* const arguments[] = {name, nullptr};
  char* const environment[] = {nullptr};
  for (const char* program : kHolders) {
    if (!ready) break;
    if (posix_spawn(&pid, program, &actions, &attributes, arguments, environment) == 0) break;
    pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Hands the last descriptors of removed `files` to a holder and closes this
// process's own: their blocks are released when the holder ends. The holder
// reads a pipe that is closed only once our descriptors are, so its are the
// last whatever the scheduling, and it ends by itself whatever becomes of
// this process. False, with `files` untouched, when no holder could be
// started.
bool CloseElsewhere(std::vector<std::unique_ptr<platform::File>>& files) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  const pid_t pid = StartHolder(files, pipe[0]);
  ::close(pipe[0]);
  if (pid < 0) {
    ::close(pipe[1]);
    return false;
  }
  files.clear();
  ::close(pipe[1]);
  // Reaped whenever it ends, without anyone waiting for it.
  ReapWhenEnded(pid);
  return true;
}

void CloseHere(std::unique_ptr<platform::File> file) {
  try {
    file->Close();
  } catch (const platform::EFileError&) {
  }
}

}  // namespace

void CloseRemoved(DeviceGroup* group, platform::CheckedFile& file) {
  const bool large = file.Identity().size >= kCloseElsewhereBytes;
  std::vector<std::unique_ptr<platform::File>> open;
  if (auto released = file.Release()) open.push_back(std::move(released));
  if (open.empty() || (large && CloseElsewhere(open))) return;
  if (group == nullptr) {
    CloseHere(std::move(open.front()));
    return;
  }
  group->removed_.push_back(std::move(open.front()));
}

DeviceGroup::~DeviceGroup() {
  Abandon();
}

void DeviceGroup::Abandon() {
  // Before the tasks go: the round reads the waits in their frames.
  round_.JoinQuietly();
  served_ = {};
  waiting_ = {};
  tasks_.clear();
  closings_.clear();
}

void DeviceGroup::Start(FileTask task, Ended ended) {
  if (RoundOnItsWay()) {
    throw std::logic_error("A task cannot join a device group while a round is on its way");
  }
  task.Resume();
  tasks_.push_back({std::move(task), std::move(ended)});
  EndFinished();
}

void DeviceGroup::Drain() {
  while (!Advance(true)) {
  }
}

bool DeviceGroup::Advance(bool wait) {
  CloseRemovedFiles();
  if (!round_.Pending() && !StartRound()) return tasks_.empty();
  if (!wait && !round_.Done()) return false;
  round_.Join();
  Resume(std::exchange(served_, {}));
  EndFinished();
  CloseRemovedFiles();
  StartRound();
  return tasks_.empty();
}

void DeviceGroup::CloseRemovedFiles() {
  // The ones done are joined as they go.
  std::erase_if(closings_, [](const Task& closing) { return closing.Done(); });
  if (removed_.empty()) return;
  auto files =
      std::make_shared<std::vector<std::unique_ptr<platform::File>>>(std::exchange(removed_, {}));
  // Without a thread to be had, closed here.
  closings_.push_back(RunTask("closing", [files] { files->clear(); }));
}

bool DeviceGroup::StartRound() {
  if (round_.Pending() || tasks_.empty()) return round_.Pending();
  if (waiting_.files.empty() && waiting_.folders.empty()) {
    // Every task that has not ended waits for something; nothing to serve
    // would mean a task stopped for no wait, which ends it as abandoned.
    std::vector<Running> stuck = std::move(tasks_);
    for (auto& running : stuck) running.ended(Outcome::Failed, nullptr);
    return false;
  }
  served_ = std::exchange(waiting_, {});
  // Without a thread to be had, the round is served here, as good if slower.
  round_ = RunTask("device round", [this] { Serve(served_); });
  return true;
}

// The files first: their writeback started for all of them before the
// first sync, so that the device takes them in one go and the syncs after the
// first find their data written and their journal committed; then each
// folder once, however many tasks wait for it. (A sync of the whole file
// system would be no faster here, and would wait for whatever other programs
// have written too.)
void DeviceGroup::Serve(const Waits& waits) {
  std::vector<FileOnDevice*> flushed;
  for (FileOnDevice* wait : waits.files) {
    if (!wait->Flush()) continue;
    platform::StartWriteback(wait->file_.Descriptor(), 0, 0);
    flushed.push_back(wait);
  }
  for (FileOnDevice* wait : flushed) wait->Sync();
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> synced;
  for (FolderOnDevice* wait : waits.folders) {
    const auto identity = platform::IdentityOf(wait->folder_.Descriptor());
    if (!identity) {
      wait->error_ = wait->folder_.Sync() ? 0 : errno;
      continue;
    }
    const auto [known, added] = synced.try_emplace({identity->device, identity->inode}, 0);
    if (added) known->second = wait->folder_.Sync() ? 0 : errno;
    wait->error_ = known->second;
  }
}

// The tasks go on in the order they stopped; each may stop at its next wait,
// which registers anew.
void DeviceGroup::Resume(const Waits& waits) {
  std::vector<std::coroutine_handle<>> waiting;
  for (FileOnDevice* wait : waits.files) waiting.push_back(wait->waiting_);
  for (FolderOnDevice* wait : waits.folders) waiting.push_back(wait->waiting_);
  for (auto handle : waiting) handle.resume();
}

void DeviceGroup::EndFinished() {
  for (std::size_t i = 0; i < tasks_.size();) {
    if (!tasks_[i].task.Done()) {
      ++i;
      continue;
    }
    Running running = std::move(tasks_[i]);
    tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(i));
    const auto error = running.task.Error();
    running.ended(error ? Outcome::Failed : running.task.Result(), error);
  }
}

}  // namespace quillbox::containers
