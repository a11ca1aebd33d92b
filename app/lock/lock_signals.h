// The desktop's reasons to lock the window, from D-Bus: logind's Lock signal
// to a session and PrepareForSleep(true) on the system bus, and the
// freedesktop screen saver's ActiveChanged(true) on the session bus. Without
// a bus nothing arrives, and the idle timer and Ctrl+L still lock.
//
// Any sender is heard: a false Lock from another program of the user only
// locks the window, which is the safe side.
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace quillbox::app {

class TLockSignals : public QObject {
  Q_OBJECT

 public:
  // Listens on the given buses (connections that are not connected are
  // skipped).
  TLockSignals(const QDBusConnection& system, const QDBusConnection& session, QObject* parent);
  // Listens on the user's system and session buses.
  explicit TLockSignals(QObject* parent);

  // How many of the signals are being listened to.
  int Listening() const { return listening_; }

 signals:
  void LockRequested(const QString& reason);

 private slots:
  void SessionLock();
  void PrepareForSleep(bool start);
  void ScreenSaverActiveChanged(bool active);

 private:
  void Listen(QDBusConnection bus, const char* interface, const char* name, const char* slot);

  int listening_ = 0;
};

}  // namespace quillbox::app
