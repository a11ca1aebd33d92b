// Work that would hold the window's events for a noticeable time (a
// document's reading or sealing, a batch of files) runs on a worker thread
// while the window's thread goes on serving them.
#pragma once

#include <functional>

namespace quillbox::app {

// Runs `work` on a worker thread while the window's events go on; an error
// it raised is raised here once it ends. Whatever the worker queued to the
// window's thread before it ended has run when this returns.
void RunWhileEventsGoOn(const std::function<void()>& work);

}  // namespace quillbox::app
