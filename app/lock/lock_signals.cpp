#include "app/lock/lock_signals.h"

namespace quillbox::app {

TLockSignals::TLockSignals(const QDBusConnection& system, const QDBusConnection& session,
                           QObject* parent)
    : QObject(parent) {
  Listen(system, "org.freedesktop.login1.Session", "Lock", SLOT(SessionLock()));
  Listen(system, "org.freedesktop.login1.Manager", "PrepareForSleep", SLOT(PrepareForSleep(bool)));
  Listen(session, "org.freedesktop.ScreenSaver", "ActiveChanged",
         SLOT(ScreenSaverActiveChanged(bool)));
}

TLockSignals::TLockSignals(QObject* parent)
    : TLockSignals(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), parent) {}

void TLockSignals::Listen(QDBusConnection bus, const char* interface, const char* name,
                          const char* slot) {
  if (!bus.isConnected()) return;
  // Empty service and path: logind sends Lock from the session's own object,
  // whose path we do not know, and screen savers differ in where they live.
  if (bus.connect(QString(), QString(), interface, name, this, slot)) ++listening_;
}

void TLockSignals::SessionLock() {
  emit LockRequested("the session was locked");
}

void TLockSignals::PrepareForSleep(bool start) {
  if (start) emit LockRequested("the computer is going to sleep");
}

void TLockSignals::ScreenSaverActiveChanged(bool active) {
  if (active) emit LockRequested("the screen saver started");
}

}  // namespace quillbox::app
