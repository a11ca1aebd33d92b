// One file's operation as a coroutine: it runs until it has to wait for what
// it wrote to reach the device (see device_group.h), and goes on when that is
// done, so that a group of files pays for the device's waits once.
//
// A task is lazy: nothing runs until Resume(). Its parameters live in its
// frame, so it takes what it keeps by value; a reference parameter (the
// folder it works in) must outlive it.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "containers/core/outcome.h"

namespace quillbox::containers {

class FileTask {
 public:
  struct promise_type {
    FileTask get_return_object() {
      return FileTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_value(Outcome value) { outcome = value; }
    void unhandled_exception() { error = std::current_exception(); }

    Outcome outcome = Outcome::Failed;
    std::exception_ptr error;
  };

  FileTask(FileTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  FileTask& operator=(FileTask&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  FileTask(const FileTask&) = delete;
  FileTask& operator=(const FileTask&) = delete;
  // A task that has not ended is abandoned: its frame's destructors run, so
  // an unpublished output is removed and every file it held is closed.
  ~FileTask() { Destroy(); }

  // Runs the task until its next wait or its end.
  void Resume() { handle_.resume(); }
  bool Done() const { return handle_.done(); }
  // The ended task's outcome; raises the error it ended with.
  Outcome Result() const {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    return handle_.promise().outcome;
  }
  std::exception_ptr Error() const { return handle_.promise().error; }

 private:
  explicit FileTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  std::coroutine_handle<promise_type> handle_;
};

// Runs a task that waits for nothing but the device without a group, where
// every wait is served at once, to its end.
inline Outcome RunAlone(FileTask task) {
  task.Resume();
  if (!task.Done()) std::terminate();  // a wait without a group never stops
  return task.Result();
}

// A task that ends at once with `outcome`: for an operation that never waits.
inline FileTask EndedTask(Outcome outcome) {
  co_return outcome;
}

}  // namespace quillbox::containers
