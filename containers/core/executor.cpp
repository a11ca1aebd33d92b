#include "containers/core/executor.h"

#include <pthread.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "containers/core/mutex.h"
#include "containers/core/thread_annotations.h"

namespace quillbox::containers {
namespace {

// Counts the threads of the whole process, not of one owner: the one
// mutable global here, for the tests that show every owner joins.
std::atomic<std::size_t> unjoined{0};

}  // namespace

// `error` is written by the work's thread before it sets `done`, and read
// only after the join or after `done` is seen set.
struct Task::State {
  std::thread thread;
  std::atomic<bool> done{false};
  std::exception_ptr error;

  void Run(const std::function<void()>& work) {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    done.store(true, std::memory_order_release);
  }
};

Task::Task() = default;

Task::Task(std::unique_ptr<State> state) : state_(std::move(state)) {}

Task::Task(Task&& other) noexcept : state_(std::move(other.state_)) {}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    JoinQuietly();
    state_ = std::move(other.state_);
  }
  return *this;
}

Task::~Task() {
  JoinQuietly();
}

bool Task::Done() const {
  return !state_ || state_->done.load(std::memory_order_acquire);
}

void Task::Join() {
  if (!state_) return;
  const std::unique_ptr<State> state = std::move(state_);
  if (state->thread.joinable()) {
    state->thread.join();
    unjoined.fetch_sub(1, std::memory_order_relaxed);
  }
  if (state->error) std::rethrow_exception(state->error);
}

void Task::JoinQuietly() noexcept {
  try {
    Join();
  } catch (...) {
    // Whoever wanted the work's end asked Join() for it.
  }
}

Task StartTask(const char* name, std::function<void()> work) {
  auto state = std::make_unique<Task::State>();
  try {
    state->thread = std::thread([state = state.get(), name, work = std::move(work)] {
      // Longer names are refused; the thread then keeps the process's name.
      pthread_setname_np(pthread_self(), name);
      state->Run(work);
    });
  } catch (const std::system_error&) {
    return Task();
  }
  unjoined.fetch_add(1, std::memory_order_relaxed);
  return Task(std::move(state));
}

Task RunTask(const char* name, std::function<void()> work) {
  Task task = StartTask(name, work);
  if (task.Pending()) return task;
  // No thread to be had: done here, as good if slower.
  auto state = std::make_unique<Task::State>();
  state->Run(work);
  return Task(std::move(state));
}

void EndWaitingTask(Mutex& mutex, bool& ending, Task& task, std::condition_variable& wake) {
  Task ended;
  {
    MutexLock lock(mutex);
    ending = true;
    ended = std::move(task);
  }
  wake.notify_all();
  ended.JoinQuietly();
}

namespace {

// The children handed over for reaping, and the thread that reaps them while
// there are any.
class Reaper {
 public:
  ~Reaper() { EndWaitingTask(mutex_, ending_, thread_, changed_); }

  void Add(pid_t pid) {
    {
      MutexLock lock(mutex_);
      children_.push_back(pid);
      if (!running_) {
        thread_.JoinQuietly();  // it has ended: it had no child left
        thread_ = StartTask("reaper", [this] { Run(); });
        running_ = thread_.Pending();
      }
    }
    changed_.notify_all();
  }

 private:
  // Often enough that a zombie is gone about as soon as it appears: a holder
  // lives for as long as the device takes to release its blocks.
  static constexpr auto kPoll = std::chrono::milliseconds(20);

  void Run() {
    MutexLock lock(mutex_);
    while (!ending_ && !children_.empty()) {
      // Reaped, or not ours to wait for (-1): either way not to be asked again.
      std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
      if (!children_.empty()) lock.WaitFor(changed_, kPoll);
    }
    running_ = false;
  }

  Mutex mutex_;
  std::condition_variable changed_;
  std::vector<pid_t> children_ GUARDED_BY(mutex_);
  Task thread_ GUARDED_BY(mutex_);
  bool running_ GUARDED_BY(mutex_) = false;
  bool ending_ GUARDED_BY(mutex_) = false;
};

}  // namespace

void ReapWhenEnded(pid_t pid) {
  // Made on first use, so that it ends (its thread joined) before the
  // process's other statics go.
  static Reaper reaper;
  reaper.Add(pid);
}

std::size_t UnjoinedThreads() {
  return unjoined.load(std::memory_order_relaxed);
}

}  // namespace quillbox::containers
