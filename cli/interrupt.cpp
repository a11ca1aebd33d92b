#include "cli/interrupt.h"

#include <csignal>

namespace quillbox::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previous {};

extern "C" void OnInterrupt(int) {
  interrupted = 1;
}

}  // namespace

StopOnInterrupt::StopOnInterrupt() {
  interrupted = 0;
  sigaction(SIGINT, nullptr, &previous);
  // A command started in the background by a shell without job control
  // ignores SIGINT, and keeps ignoring it.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Reads and writes under way resume instead of failing with EINTR: the
  // file in progress is finished as if nothing had happened.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous);
}

StopOnInterrupt::~StopOnInterrupt() {
  sigaction(SIGINT, &previous, nullptr);
}

bool StopOnInterrupt::Requested() const {
  return interrupted != 0;
}

}  // namespace quillbox::cli
