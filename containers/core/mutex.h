// A mutex and its lock that clang's thread-safety analysis understands (see
// thread_annotations.h): std::mutex underneath, so that a lock can wait on a
// std::condition_variable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "containers/core/thread_annotations.h"

namespace quillbox::containers {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds the mutex from its making to its end, unless let go in between.
// Waits are written as loops around Wait (`while (!ready) lock.Wait(cv);`)
// rather than with a predicate, so that the analysis sees the condition read
// under the lock.
class SCOPED_CAPABILITY MutexLock {
 public:
  // The bodies take std::mutex, which carries no attributes: the analysis
  // trusts the annotations here and checks their callers.
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) NO_THREAD_SAFETY_ANALYSIS : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() NO_THREAD_SAFETY_ANALYSIS {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void Unlock() RELEASE() NO_THREAD_SAFETY_ANALYSIS { lock_.unlock(); }
  void Lock() ACQUIRE() NO_THREAD_SAFETY_ANALYSIS { lock_.lock(); }

  // Lets go of the mutex until `changed` is notified (or spuriously), and
  // holds it again on return.
  void Wait(std::condition_variable& changed) { changed.wait(lock_); }
  template <typename Clock, typename Duration>
  void WaitUntil(std::condition_variable& changed,
                 const std::chrono::time_point<Clock, Duration>& until) {
    changed.wait_until(lock_, until);
  }
  template <typename Rep, typename Period>
  void WaitFor(std::condition_variable& changed, const std::chrono::duration<Rep, Period>& time) {
    changed.wait_for(lock_, time);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace quillbox::containers
