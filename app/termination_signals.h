// SIGTERM, SIGHUP and SIGQUIT (a logout, `kill`, a service manager stopping
// the session, the terminal that started the window closing) reach the
// window as a request to close, the way its close box does, instead of
// ending the process on the spot: a running batch stops after the file in
// hand, and unsaved text is asked about first, so nothing is lost.
//
// A signal handler may do next to nothing safely, so it only writes the
// signal's number into a pipe; a QSocketNotifier on the other end brings it
// into the event loop.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;
class QWidget;

namespace quillbox::app {

class TTerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Catches the three signals while it lives; one object at a time in a
  // process. A signal ignored when it is made (SIGHUP under nohup) stays
  // ignored.
  explicit TTerminationSignals(QObject* parent = nullptr);
  ~TTerminationSignals() override;
  TTerminationSignals(const TTerminationSignals&) = delete;
  TTerminationSignals& operator=(const TTerminationSignals&) = delete;

 signals:
  void TerminationRequested(int signal);

 private slots:
  void Arrived();

 private:
  int readEnd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  struct Previous {
    int signal;
    struct sigaction action;
  };
  Previous previous_[3] = {};
};

// Each request closes `window` as its close box does. A request that comes
// while the window is still answering the last one (its save question is
// open) is taken as part of it, not asked again.
void CloseOnTermination(TTerminationSignals& source, QWidget& window);

}  // namespace quillbox::app
