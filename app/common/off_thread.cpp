#include "app/common/off_thread.h"

#include <QEventLoop>
#include <exception>
#include <thread>

namespace quillbox::app {

void RunWhileEventsGoOn(const std::function<void()>& work) {
  std::exception_ptr failure;
  // The loop ends when the worker says so; a word sent before the loop runs
  // waits in the queue for it, behind everything else the worker queued.
  QEventLoop loop;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillbox::app
