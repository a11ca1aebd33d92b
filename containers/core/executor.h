// The one place this layer starts threads and ends them (docs/threads.md
// lists them all). Every thread belongs to a Task handle: the handle's owner
// joins it, explicitly or when the handle goes, on every way out, so no
// thread outlives what it works on. The child processes this layer starts
// are reaped here too, by the one thread that is not a Task of an owner.
//
// Threads get names (what `top -H` and a debugger show) of 15 bytes at most.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>

#include "containers/core/mutex.h"

namespace quillbox::containers {

// A piece of work on a thread of its own, or already done where it was asked
// for, or nothing (an empty handle). Movable, not copyable; a handle that is
// assigned to or goes joins what it held first.
class Task {
 public:
  Task();
  Task(Task&& other) noexcept;
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  // Joins the thread; what the work raised is dropped (call Join() to hear it).
  ~Task();

  // Whether there is work to join: false for an empty or joined handle.
  bool Pending() const { return state_ != nullptr; }
  // Whether the work has returned (the thread may still be on its way out,
  // which a Join() then waits for). Never blocks.
  bool Done() const;
  // Waits until the work has returned and its thread has ended, and raises
  // what the work raised. The handle is empty afterwards.
  void Join();
  // Join(), with what the work raised dropped: for destructors.
  void JoinQuietly() noexcept;

 private:
  struct State;
  friend Task StartTask(const char* name, std::function<void()> work);
  friend Task RunTask(const char* name, std::function<void()> work);
  explicit Task(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

// Starts `work` on a new thread named `name`. An empty handle when no thread
// can be had: the caller then does without.
Task StartTask(const char* name, std::function<void()> work);

// Runs `work` on a new thread named `name`, or here and now when no thread
// can be had; either way the handle's Join() gives its end.
Task RunTask(const char* name, std::function<void()> work);

// Ends, from its owner's destructor, a thread that waits on `wake` under
// `mutex` until `ending` is set: sets it and takes the thread's handle under
// the lock, then wakes the thread and joins it outside the lock, which the
// thread needs to end.
void EndWaitingTask(Mutex& mutex, bool& ending, Task& task, std::condition_variable& wake)
    EXCLUDES(mutex);

// Reaps the child process `pid` once it ends, so that it leaves no zombie,
// without anyone waiting for it: a reaper thread polls the children handed to
// it and ends when none is left. The process's end stops and joins the reaper
// at once; children still running then are left to the system.
void ReapWhenEnded(pid_t pid);

// How many threads have been started here and not yet joined, the reaper's
// included: what shows that an owner joined its threads.
std::size_t UnjoinedThreads();

}  // namespace quillbox::containers
