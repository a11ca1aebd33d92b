#include "containers/files/device_group.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <system_error>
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

void CloseRemoved(DeviceGroup* group, platform::CheckedFile& file) {
  if (group == nullptr) {
    try {
      file.Close();
    } catch (const platform::EFileError&) {
    }
    return;
  }
  if (auto open = file.Release()) group->removed_.push_back(std::move(open));
}

DeviceGroup::~DeviceGroup() {
  if (round_.valid()) round_.wait();
}

void DeviceGroup::Start(FileTask task, Ended ended) {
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
  if (!round_.valid() && !StartRound()) return tasks_.empty();
  if (!wait && round_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  round_.get();
  Resume(std::exchange(served_, {}));
  EndFinished();
  CloseRemovedFiles();
  StartRound();
  return tasks_.empty();
}

void DeviceGroup::CloseRemovedFiles() {
  std::erase_if(closings_, [](const std::future<void>& closing) {
    return closing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (removed_.empty()) return;
  try {
    closings_.push_back(std::async(
        std::launch::async, [files = std::exchange(removed_, {})]() mutable { files.clear(); }));
  } catch (const std::system_error&) {
    removed_.clear();  // no thread to be had: closed here
  }
}

bool DeviceGroup::StartRound() {
  if (round_.valid() || tasks_.empty()) return round_.valid();
  if (waiting_.files.empty() && waiting_.folders.empty()) {
    // Every task that has not ended waits for something; nothing to serve
    // would mean a task stopped for no wait, which ends it as abandoned.
    std::vector<Running> stuck = std::move(tasks_);
    for (auto& running : stuck) running.ended(Outcome::Failed, nullptr);
    return false;
  }
  served_ = std::exchange(waiting_, {});
  try {
    round_ = std::async(std::launch::async, [this] { Serve(served_); });
  } catch (const std::system_error&) {
    // No thread to be had: the round is served here, as good if slower.
    std::promise<void> done;
    round_ = done.get_future();
    Serve(served_);
    done.set_value();
  }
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
