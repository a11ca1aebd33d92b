#include "app/lock/lock_settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>

namespace quillbox::app {
namespace {

constexpr const char* kKey = "LockAfterMinutes";

// Named explicitly: the program points QSettings' own places at a temporary
// folder so that Qt's dialogs record nothing.
QSettings Settings() {
  return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       "/quillbox/quillbox.conf",
                   QSettings::IniFormat);
}

}  // namespace

int LoadLockMinutes() {
  bool ok = false;
  const int minutes = Settings().value(kKey, kDefaultLockMinutes).toInt(&ok);
  const bool offered = std::find(std::begin(kLockMinuteChoices), std::end(kLockMinuteChoices),
                                 minutes) != std::end(kLockMinuteChoices);
  return ok && offered ? minutes : kDefaultLockMinutes;
}

void SaveLockMinutes(int minutes) {
  QSettings settings = Settings();
  settings.setValue(kKey, minutes);
  settings.sync();
}

}  // namespace quillbox::app
