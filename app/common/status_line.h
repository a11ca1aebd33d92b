// The status bar's text: the last log message, kept until the next one. A
// permanent widget of the status bar, so that the passing hints Qt shows
// there (a menu being hovered) never wipe it. A message too long for the bar
// ends in "..." rather than widening the window; its whole text is the tool
// tip.
//
// While a long step runs (a document being opened or saved) the line says so
// ("Opening diary.sec…") with a small progress bar at its right end: a
// moving one while the step cannot tell how far it is, a filling one when it
// can. The bar shows only once the step has lasted a moment, so that a quick
// one does not flicker. The busy line is true only while the step runs: the
// next log message replaces it, and the step's end clears it when nothing
// has.
#pragma once

#include <QLabel>

class QProgressBar;
class QTimer;

namespace quillbox::app {

class TStatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusLine(QWidget* parent);

  // A log message; it ends a busy line.
  void SetMessage(const QString& message);
  QString Message() const { return message_; }

  // A long step begins: `message` shows with a moving bar.
  void SetBusy(const QString& message);
  // How far the step is, from 0 to 100; nothing when the line is not busy.
  void SetProgress(int percent);
  // The step ended: its line goes, unless a message has replaced it.
  void EndBusy();
  bool Busy() const { return busy_; }
  // The bar, for those who look at the window (null before it is made).
  QProgressBar* Progress() const { return progress_; }

  // How long a step runs before its bar shows.
  static constexpr int kProgressDelayMs = 250;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  void PlaceProgress();

  QString message_;
  bool busy_ = false;
  QProgressBar* progress_;
  QTimer* showProgress_;
};

// A busy line for as long as this lives: `message` from now, gone at the end
// unless a message has replaced it.
class BusyStatus {
 public:
  BusyStatus(TStatusLine& line, const QString& message) : line_(line) { line_.SetBusy(message); }
  ~BusyStatus() { line_.EndBusy(); }
  BusyStatus(const BusyStatus&) = delete;
  BusyStatus& operator=(const BusyStatus&) = delete;

 private:
  TStatusLine& line_;
};

}  // namespace quillbox::app
