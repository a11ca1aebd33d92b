#include "app/common/status_line.h"

#include <QResizeEvent>

namespace quillbox::app {

TStatusLine::TStatusLine(QWidget* parent) : QLabel(parent) {
  setObjectName("StatusLine");
  // The text follows the width it is given, never the other way round.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(0);
  setTextFormat(Qt::PlainText);
  setAccessibleName("Status");
  setAccessibleDescription("The last message of the log");
}

void TStatusLine::SetMessage(const QString& message) {
  message_ = message;
  setToolTip(message);
  Elide();
}

void TStatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TStatusLine::Elide() {
  setText(fontMetrics().elidedText(message_, Qt::ElideRight, contentsRect().width()));
}

}  // namespace quillbox::app
