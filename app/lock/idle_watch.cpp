/*
 * Restarts a single-shot timer at every key, mouse, wheel or touch event the application filter
 * sees, so Idle comes once when the interval passes without one. The timer first runs when
 * SetInterval gives an interval above zero, and after Idle it rests until the next input.
 */
#include "app/lock/idle_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace quillbox::app {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
      return true;
    default:
      return false;
  }
}

}  // namespace

TIdleWatch::TIdleWatch(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &TIdleWatch::Idle);
  // Every window of the program counts, dialogs included.
  QCoreApplication::instance()->installEventFilter(this);
}

TIdleWatch::~TIdleWatch() {
  QCoreApplication::instance()->removeEventFilter(this);
}

void TIdleWatch::SetInterval(std::chrono::milliseconds interval) {
  interval_ = interval;
  Restart();
}

bool TIdleWatch::eventFilter(QObject* watched, QEvent* event) {
  if (IsInput(event->type())) Restart();
  // The event is only watched: the base class returns false, so it still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

void TIdleWatch::Restart() {
  // A timer started with zero would fire at once instead of never.
  if (interval_.count() <= 0) {
    timer_.stop();
    return;
  }
  // Starting a running timer begins the wait anew: with 5 minutes set, input after 4 moves Idle to
  // minute 9.
  timer_.start(interval_);
}

}  // namespace quillbox::app
