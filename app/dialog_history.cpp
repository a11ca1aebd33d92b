#include "app/dialog_history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quillbox::app {
namespace {

// "run-" and the six characters mkdtemp chose; nothing else is ours.
const QRegularExpression kRunFolder("^run-[A-Za-z0-9]{6}$");

// Opens `path` as a folder and takes its lock; -1 when another run holds it
// (or it cannot be opened).
int LockFolder(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The folders of runs that ended without removing theirs (a crash, a kill).
void RemoveLeftovers(const QString& parent) {
  const QStringList entries = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : entries) {
    if (!kRunFolder.match(name).hasMatch()) continue;
    const QString path = parent + "/" + name;
    const int fd = LockFolder(path);
    if (fd < 0) continue;  // a live run's
    QDir(path).removeRecursively();
    ::close(fd);
  }
}

}  // namespace

TDialogHistoryFolder::TDialogHistoryFolder(const QString& parent) {
  QString base = parent;
  if (base.isEmpty()) {
    // Qt makes sure the runtime folder is the user's own and 0700.
    base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/quillbox";
  }
  if (base.isEmpty()) return;
  ::mkdir(QFile::encodeName(base).constData(), 0700);
  struct stat st {};
  // Only a folder of ours that no one else can enter.
  if (::lstat(QFile::encodeName(base).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    return;
  }
  RemoveLeftovers(base);
  // Made under a name the clean-up does not take and renamed once locked,
  // so that a run starting at the same moment never sees it unlocked.
  QByteArray making = QFile::encodeName(base + "/new-XXXXXX");
  if (::mkdtemp(making.data()) == nullptr) return;
  const QString made = QFile::decodeName(making);
  lock_ = LockFolder(made);
  const QString run = base + "/run-" + made.right(6);
  if (lock_ < 0 || ::rename(making.constData(), QFile::encodeName(run).constData()) != 0) {
    ::rmdir(making.constData());
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    return;
  }
  path_ = run;
}

TDialogHistoryFolder::~TDialogHistoryFolder() {
  if (lock_ < 0) return;
  QDir(path_).removeRecursively();
  ::close(lock_);
}

}  // namespace quillbox::app
