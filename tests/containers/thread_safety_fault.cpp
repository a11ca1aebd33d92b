// Never built: the thread-safety check compiles this file and must refuse
// it, which shows that the annotations are read and a field touched without
// its mutex is an error.
#include "containers/core/mutex.h"

namespace {

class Counter {
 public:
  void Add() {
    quillbox::containers::MutexLock lock(mutex_);
    ++count_;
  }
  int Peek() const { return count_; }  // without the mutex

 private:
  mutable quillbox::containers::Mutex mutex_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

int PeekAfterAdding() {
  Counter counter;
  counter.Add();
  return counter.Peek();
}
