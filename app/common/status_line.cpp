#include "app/common/status_line.h"

#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

namespace quillbox::app {
namespace {

// Wide enough to read a share at a glance, narrow enough to leave the line
// most of the bar.
constexpr int kProgressWidth = 100;

}  // namespace

TStatusLine::TStatusLine(QWidget* parent)
    : QLabel(parent), progress_(new QProgressBar(this)), showProgress_(new QTimer(this)) {
  setObjectName("StatusLine");
  // The text follows the width it is given, never the other way round.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(0);
  setTextFormat(Qt::PlainText);
  setAccessibleName("Status");
  setAccessibleDescription("The last message of the log");

  progress_->setObjectName("StatusProgress");
  progress_->setTextVisible(false);
  progress_->setAccessibleName("Progress");
  progress_->hide();
  showProgress_->setSingleShot(true);
  showProgress_->setInterval(kProgressDelayMs);
  connect(showProgress_, &QTimer::timeout, this, [this] {
    if (!busy_) return;
    PlaceProgress();
    progress_->show();
    Elide();
  });
}

void TStatusLine::SetMessage(const QString& message) {
  busy_ = false;
  showProgress_->stop();
  progress_->hide();
  message_ = message;
  setToolTip(message);
  Elide();
}

void TStatusLine::SetBusy(const QString& message) {
  SetMessage(message);
  busy_ = true;
  // A range of 0 to 0 is the toolkit's moving bar, for a step that cannot
  // tell how far it is.
  progress_->setRange(0, 0);
  showProgress_->start();
}

void TStatusLine::SetProgress(int percent) {
  if (!busy_) return;
  progress_->setRange(0, 100);
  progress_->setValue(std::clamp(percent, 0, 100));
}

void TStatusLine::EndBusy() {
  if (busy_) SetMessage(QString());
}

void TStatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  PlaceProgress();
  Elide();
}

void TStatusLine::PlaceProgress() {
  const QRect area = contentsRect();
  const int width = std::min(kProgressWidth, area.width() / 3);
  const int height = std::max(4, area.height() - 6);
  progress_->setGeometry(area.right() - width, area.top() + (area.height() - height) / 2, width,
                         height);
}

void TStatusLine::Elide() {
  int room = contentsRect().width();
  if (!progress_->isHidden()) room -= progress_->width() + fontMetrics().averageCharWidth();
  setText(fontMetrics().elidedText(message_, Qt::ElideRight, std::max(0, room)));
}

}  // namespace quillbox::app
