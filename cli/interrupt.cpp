#include "cli/interrupt.h"

#include <poll.h>

#include <cerrno>
#include <csignal>

namespace quillbox::cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written by the handler only; a signal handler can reach nothing else.
volatile std::sig_atomic_t received = 0;

extern "C" void OnEndingSignal(int signal) {
  if (received == 0) received = signal;
}

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void CatchEndingSignals() {
  for (const int signal : kEndingSignals) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    // While one is being handled the others wait, so the first one is the
    // one reported.
    action.sa_mask = EndingSet();
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

int EndingSignal() {
  return received;
}

int ExitStatus(int status) {
  const int signal = received;
  return signal != 0 ? 128 + signal : status;
}

std::string StopReason() {
  switch (received) {
    case SIGINT:
      return "Interrupted";
    case SIGTERM:
      return "Interrupted by SIGTERM";
    case SIGHUP:
      return "Interrupted by SIGHUP";
    case SIGQUIT:
      return "Interrupted by SIGQUIT";
    default:
      return "Interrupted";
  }
}

bool WaitForInput(int fd) {
  // The signals stay blocked between the look at the flag and the wait, and
  // ppoll lets them in atomically: one arriving in between ends the wait
  // instead of being missed.
  const sigset_t ending = EndingSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
  bool ready = false;
  while (received == 0) {
    pollfd p{fd, POLLIN, 0};
    if (::ppoll(&p, 1, nullptr, &previous) < 0 && errno == EINTR) continue;
    ready = true;
    break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

}  // namespace quillbox::cli
