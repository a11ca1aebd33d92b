// The status bar's text: the last log message, kept until the next one. A
// permanent widget of the status bar, so that the passing hints Qt shows
// there (a menu being hovered) never wipe it. A message too long for the bar
// ends in "..." rather than widening the window; its whole text is the tool
// tip.
#pragma once

#include <QLabel>

namespace quillbox::app {

class TStatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusLine(QWidget* parent);

  void SetMessage(const QString& message);
  QString Message() const { return message_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString message_;
};

}  // namespace quillbox::app
