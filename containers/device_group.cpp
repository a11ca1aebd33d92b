#include "containers/device_group.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/file_system.h"

namespace quillbox::containers {

bool FileOnDevice::await_ready() {
  if (group_ != nullptr) return false;
  Sync();
  return true;
}

void FileOnDevice::await_suspend(std::coroutine_handle<> waiting) {
  waiting_ = waiting;
  group_->files_.push_back(this);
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
  group_->folders_.push_back(this);
}

void DeviceGroup::Start(FileTask task, Ended ended) {
  task.Resume();
  tasks_.push_back({std::move(task), std::move(ended)});
  EndFinished();
}

void DeviceGroup::Drain() {
  while (!tasks_.empty()) {
    if (files_.empty() && folders_.empty()) {
      // Every task that has not ended waits for something; nothing to serve
      // would mean a task stopped for no wait, which ends it as abandoned.
      std::vector<Running> stuck = std::move(tasks_);
      for (auto& running : stuck) running.ended(Outcome::Failed, nullptr);
      return;
    }
    ServeWaits();
    EndFinished();
  }
}

// The files first: their writeback started for all of them before the
// first sync, so that the device takes them in one go and the syncs after the
// first find their data written and their journal committed; then each
// folder once, however many tasks wait for it; then the tasks go on in the
// order they stopped. (A sync of the whole file system would be no faster
// here, and would wait for whatever other programs have written too.)
void DeviceGroup::ServeWaits() {
  const auto files = std::exchange(files_, {});
  const auto folders = std::exchange(folders_, {});
  std::vector<FileOnDevice*> flushed;
  for (FileOnDevice* wait : files) {
    if (!wait->Flush()) continue;
    platform::StartWriteback(wait->file_.Descriptor(), 0, 0);
    flushed.push_back(wait);
  }
  for (FileOnDevice* wait : flushed) wait->Sync();
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> synced;
  for (FolderOnDevice* wait : folders) {
    const auto identity = platform::IdentityOf(wait->folder_.Descriptor());
    if (!identity) {
      wait->error_ = wait->folder_.Sync() ? 0 : errno;
      continue;
    }
    const auto [known, added] = synced.try_emplace({identity->device, identity->inode}, 0);
    if (added) known->second = wait->folder_.Sync() ? 0 : errno;
    wait->error_ = known->second;
  }
  std::vector<std::coroutine_handle<>> waiting;
  for (FileOnDevice* wait : files) waiting.push_back(wait->waiting_);
  for (FolderOnDevice* wait : folders) waiting.push_back(wait->waiting_);
  // Each resumed task may stop at its next wait, which registers anew.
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
