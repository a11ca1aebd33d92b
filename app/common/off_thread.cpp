#include "app/common/off_thread.h"

#include <QEventLoop>

#include "containers/core/executor.h"

namespace quillbox::app {

void RunWhileEventsGoOn(const std::function<void()>& work) {
  // The loop ends when the worker says so; a word sent before the loop runs
  // waits in the queue for it, behind everything else the worker queued.
  // Without a thread to be had the work is done here, and its word ends the
  // loop as soon as it runs.
  QEventLoop loop;
  containers::Task worker = containers::RunTask("window worker", [&] {
    struct SayDone {
      QEventLoop& loop;
      ~SayDone() { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); }
    } done{loop};
    work();
  });
  loop.exec();
  // Raises what the work raised.
  worker.Join();
}

}  // namespace quillbox::app
