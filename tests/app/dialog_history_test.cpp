// The file dialogs' history folder: private, removed with its run, and a
// crashed run's folder removed at the next start while a live run's stays.
#include "app/dialog_history.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbox::app {
namespace {

bool Exists(const QString& path) {
  return QFileInfo::exists(path);
}

TEST(DialogHistoryFolder, PrivateRemovedAtExitAndAfterACrash) {
  QTemporaryDir scratch;
  const QString parent = scratch.path() + "/history";
  QString live, crashed;
  {
    TDialogHistoryFolder first(parent);
    ASSERT_TRUE(first.isValid());
    live = first.path();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(parent).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QFile conf(live + "/QtProject.conf");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[FileDialog]\nlastVisited=file:///home/someone/Secret-Folder\n");
    conf.close();

    // A run that crashes: a child process makes its folder and dies
    // without removing it.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      auto* leaked = new TDialogHistoryFolder(parent);
      const QByteArray path = QFile::encodeName(leaked->path());
      if (write(pipeFds[1], path.constData(), path.size()) < 0) _exit(1);
      _exit(0);
    }
    close(pipeFds[1]);
    char buffer[4096];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);
    ASSERT_GT(n, 0);
    crashed = QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
    ASSERT_TRUE(Exists(crashed));

    // The next start removes the crashed run's folder, not the live one's.
    TDialogHistoryFolder next(parent);
    ASSERT_TRUE(next.isValid());
    EXPECT_FALSE(Exists(crashed));
    EXPECT_TRUE(Exists(live + "/QtProject.conf"));
    EXPECT_NE(next.path(), live);
  }
  // Both runs ended: nothing of theirs is left.
  EXPECT_FALSE(Exists(live));
  EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
}

}  // namespace
}  // namespace quillbox::app
