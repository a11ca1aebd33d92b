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
#include <optional>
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

// A part of a task that may wait for the device, as a coroutine of its own
// that the task awaits once (`co_await SomeStep(...)`): it runs when awaited,
// a wait inside it stops the task with it (the group resumes the step, which
// hands back to the task when it ends), and its result or error comes out of
// the co_await. Abandoning the task abandons the step with it.
template <typename T>
class FileStep {
 public:
  struct promise_type {
    // At its end the step hands over to whoever awaited it.
    struct HandBack {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> step) noexcept {
        return step.promise().awaiting;
      }
      void await_resume() noexcept {}
    };
    FileStep get_return_object() {
      return FileStep(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    HandBack final_suspend() noexcept { return {}; }
    void return_value(T result) { value = std::move(result); }
    void unhandled_exception() { error = std::current_exception(); }

    std::coroutine_handle<> awaiting = std::noop_coroutine();
    std::optional<T> value;
    std::exception_ptr error;
  };

  FileStep(FileStep&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  FileStep(const FileStep&) = delete;
  FileStep& operator=(const FileStep&) = delete;
  FileStep& operator=(FileStep&&) = delete;
  ~FileStep() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().awaiting = awaiting;
    return handle_;
  }
  T await_resume() {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    return std::move(*handle_.promise().value);
  }

  // Runs a step that waits for nothing but the device without a group, where
  // every wait is served at once, to its end, here.
  T RunHere() && {
    handle_.resume();
    if (!handle_.done()) std::terminate();  // a wait without a group never stops
    return await_resume();
  }

 private:
  explicit FileStep(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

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
