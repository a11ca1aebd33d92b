#include "app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <memory>

namespace quillbox::app {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// The handler's only way out; set before any handler is installed and
// cleared after the last one is gone.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void OnTerminationSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a request the window has not read yet.
  if (::write(writeEnd, &byte, 1) < 0) {
  }
  errno = saved;
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnd = ends[1];
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::Arrived);
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
    Previous& previous = previous_[i];
    previous.signal = kTerminationSignals[i];
    sigaction(previous.signal, nullptr, &previous.action);
    if (previous.action.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls under way resume: the window carries on until it has
    // closed in its own time.
    action.sa_flags = SA_RESTART;
    sigaction(previous.signal, &action, nullptr);
  }
}

TTerminationSignals::~TTerminationSignals() {
  if (readEnd_ < 0) return;
  for (const Previous& previous : previous_) sigaction(previous.signal, &previous.action, nullptr);
  const int ends[2] = {readEnd_, static_cast<int>(writeEnd)};
  writeEnd = -1;
  ::close(ends[0]);
  ::close(ends[1]);
}

// Signals that came together are one request: a window asked to close twice
// would ask its question twice.
void TTerminationSignals::Arrived() {
  unsigned char bytes[16];
  int first = 0;
  for (ssize_t n; (n = ::read(readEnd_, bytes, sizeof bytes)) > 0;) {
    if (first == 0) first = bytes[0];
  }
  if (first != 0) emit TerminationRequested(first);
}

void CloseOnTermination(TTerminationSignals& source, QWidget& window) {
  auto answering = std::make_shared<bool>(false);
  QObject::connect(&source, &TTerminationSignals::TerminationRequested, &window,
                   [&window, answering] {
                     if (*answering) return;
                     *answering = true;
                     window.close();
                     *answering = false;
                   });
}

}  // namespace quillbox::app
