// What the window leaves in its memory: the test program links the
// programs' wiping free (as the window does) and reads its own memory
// through /proc/self/mem, counting copies of a document's lines in UTF-8 and
// UTF-16 at each moment of the document's life.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "../support/process_memory.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;
using quillbox::process_testing::MemoryScan;

namespace {

constexpr int kLines = 200;

// The password, made from pieces: no whole copy of it lies in the program's
// constants, where the count would find it.
QString Password() {
  return QString("Pw-Window") + "-Q9z";
}

// A document of kLines distinct lines sealed by quillbox-cli under
// `password`; the text passes through this process only in buffers that are
// freed (and so wiped) before anything is counted.
void SealDocument(const std::string& path, const QString& password) {
  QByteArray text;
  for (int i = 0; i < kLines; ++i) {
    text += QByteArray("Qz7-window") + "-line " + QByteArray::number(i) + "\n";
  }
  WriteAll(path + ".pw", password.toUtf8());
  QProcess seal;
  seal.start(QUILLBOX_CLI, {"--password-file", QString::fromStdString(path + ".pw"), "seal", "-o",
                            QString::fromStdString(path), "-"});
  seal.write(text);
  seal.closeWriteChannel();
  QVERIFY(seal.waitForFinished(30000));
  QCOMPARE(seal.exitCode(), 0);
}

}  // namespace

class MemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void closeFileLeavesNoText();
  void passwordFieldIsLockedInMemory();
  void lockHoldsNeitherTextNorPassword();
};

// Opened, the text is found (the count sees what it looks for); saved and
// then closed, not one line is left anywhere in the process.
void MemoryTest::closeFileLeavesNoText() {
  MemoryScan scan;
  const std::size_t line = scan.Add({"Qz7-window", "-line "});
  std::vector<MemoryScan::Found> found;
  Window w;
  const std::string path = w.Path("memory.sec");
  SealDocument(path, Password());
  w.TypePassword(Password());
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  QCOMPARE(w.EditorText().count('\n'), kLines);

  QVERIFY(scan.Run(getpid(), found));
  QVERIFY(found[line].utf16 >= kLines);

  w.TypeText("x");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(w.Title().contains("(not modified)"));
  w[MenuCloseFile]->trigger();
  QCOMPARE(w.EditorText(), QString());
  QVERIFY(scan.Run(getpid(), found));
  QCOMPARE(found[line].utf8, 0u);
  QCOMPARE(found[line].utf16, 0u);
}

namespace {

// Whether the page that holds `address` is locked, as the kernel reports it
// (a locked range is a mapping of its own in /proc/self/smaps).
bool IsLocked(const void* address) {
  QFile smaps("/proc/self/smaps");
  if (!smaps.open(QIODevice::ReadOnly)) return false;
  const auto at = reinterpret_cast<quintptr>(address);
  bool inside = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const int dash = line.indexOf('-');
    const int space = line.indexOf(' ');
    if (dash > 0 && space > dash) {  // a mapping's first line: its range
      bool ok1 = false, ok2 = false;
      const quintptr from = line.left(dash).toULongLong(&ok1, 16);
      const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
      inside = ok1 && ok2 && from <= at && at < to;
    } else if (inside && line.startsWith("Locked:")) {
      return line.mid(7).trimmed().split(' ').first().toLongLong() > 0;
    }
  }
  return false;
}

}  // namespace

// The password field's text is kept out of swap, also after it moved in
// memory as it was typed and changed.
void MemoryTest::passwordFieldIsLockedInMemory() {
  Window w;
  w.TypePassword(Password());
  QVERIFY(IsLocked(w[pwEdit]->text().constData()));
  w.TypePassword(QString(200, 'p'));  // a longer text takes a new buffer
  QVERIFY(IsLocked(w[pwEdit]->text().constData()));
}

// Locked, neither the document's text nor the password is anywhere in the
// process; unlocked, the text is back.
void MemoryTest::lockHoldsNeitherTextNorPassword() {
  MemoryScan scan;
  const std::size_t line = scan.Add({"Qz7-window", "-line "});
  const std::size_t password = scan.Add({"Pw-Window", "-Q9z"});
  std::vector<MemoryScan::Found> found;
  Window w;
  const std::string path = w.Path("locked.sec");
  SealDocument(path, Password());
  w.TypePassword(Password());
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  w.TypeText("x");  // unsaved changes, too
  QCOMPARE(w.EditorText().count('\n'), kLines);

  w[mnuLock]->trigger();
  QVERIFY(w->Locked());
  QVERIFY(scan.Run(getpid(), found));
  QCOMPARE(found[line].utf8, 0u);
  QCOMPARE(found[line].utf16, 0u);
  QCOMPARE(found[password].utf8, 0u);
  QCOMPARE(found[password].utf16, 0u);

  QTest::keyClicks(w[edUnlockPassword], Password());
  QTest::mouseClick(w[btnUnlock], Qt::LeftButton);
  QVERIFY(!w->Locked());
  QCOMPARE(w.EditorText().count('\n'), kLines);
  QVERIFY(w.EditorText().endsWith("x"));
}

QTEST_MAIN(MemoryTest)
#include "memory_test.moc"
