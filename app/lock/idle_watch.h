// Notices a period without keyboard or mouse input anywhere in the program
// and says so once (Idle), then waits for input again.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace quillbox::app {

class TIdleWatch : public QObject {
  Q_OBJECT

 public:
  explicit TIdleWatch(QObject* parent);
  ~TIdleWatch() override;

  // How long without input until Idle; zero: never.
  void SetInterval(std::chrono::milliseconds interval);
  std::chrono::milliseconds Interval() const { return interval_; }
  bool Active() const { return timer_.isActive(); }

 signals:
  void Idle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Restart();

  QTimer timer_;
  std::chrono::milliseconds interval_{0};
};

}  // namespace quillbox::app
