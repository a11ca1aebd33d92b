// What the window leaves in its memory: the test program links the
// programs' wiping free (as the window does) and reads its own memory
// through /proc/self/mem, counting copies of a document's lines in UTF-8 and
// UTF-16 at each moment of the document's life, up to the window's exit.
// Each count is also printed, one line per moment.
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

// Scans this process and prints what it found at `moment`: the text's
// copies and, when counted, the password's.
bool ScanAt(const MemoryScan& scan, const char* moment, std::vector<MemoryScan::Found>& found) {
  if (!scan.Run(getpid(), found)) return false;
  QString line = QString("memory at %1:").arg(moment, -8);
  const char* const names[] = {"text", "password", "slip"};
  for (std::size_t i = 0; i < found.size() && i < std::size(names); ++i) {
    line +=
        QString(" %1 UTF-8 %2, UTF-16 %3;").arg(names[i]).arg(found[i].utf8).arg(found[i].utf16);
  }
  qInfo().noquote() << line;
  return true;
}

}  // namespace

class MemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void closeFileLeavesNoText();
  void passwordFieldIsLockedInMemory();
  void lockHoldsNeitherTextNorPassword();
  void exitLeavesNeitherTextNorPassword();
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

  QVERIFY(ScanAt(scan, "opened", found));
  QVERIFY(found[line].utf16 >= kLines);

  w.TypeText("x");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(w.Title().contains("(not modified)"));
  QVERIFY(ScanAt(scan, "saved", found));
  w[MenuCloseFile]->trigger();
  QCOMPARE(w.EditorText(), QString());
  QVERIFY(ScanAt(scan, "closed", found));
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

// Locked, neither the document's text nor a password is anywhere in the
// process: not the document's, nor the one mistyped into the field before
// the lock, which both open it; unlocked with the document's, the text is
// back.
void MemoryTest::lockHoldsNeitherTextNorPassword() {
  MemoryScan scan;
  const std::size_t line = scan.Add({"Qz7-window", "-line "});
  const std::size_t password = scan.Add({"Pw-Window", "-Q9z"});
  const std::size_t slip = scan.Add({"Pw-Windwo", "-Q9z"});
  std::vector<MemoryScan::Found> found;
  Window w;
  const std::string path = w.Path("locked.sec");
  SealDocument(path, Password());
  w.TypePassword(Password());
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  w.TypeText("x");  // unsaved changes, too
  QCOMPARE(w.EditorText().count('\n'), kLines);
  w.TypePassword(QString("Pw-Windwo") + "-Q9z");
  QVERIFY(ScanAt(scan, "slipped", found));
  QVERIFY(found[slip].utf16 >= 1);  // the count sees it while it is in the field

  w[mnuLock]->trigger();
  QVERIFY(w->Locked());
  QVERIFY(ScanAt(scan, "locked", found));
  QCOMPARE(found[line].utf8, 0u);
  QCOMPARE(found[line].utf16, 0u);
  for (const std::size_t secret : {password, slip}) {
    QCOMPARE(found[secret].utf8, 0u);
    QCOMPARE(found[secret].utf16, 0u);
  }

  QTest::keyClicks(w[edUnlockPassword], Password());
  QTest::mouseClick(w[btnUnlock], Qt::LeftButton);
  QVERIFY(!w->Locked());
  QCOMPARE(w.EditorText().count('\n'), kLines);
  QVERIFY(w.EditorText().endsWith("x"));
  QVERIFY(ScanAt(scan, "unlocked", found));
  QVERIFY(found[line].utf16 >= kLines);
}

// Exit with a document open and saved: once the window is gone, as late as
// the program still runs, neither its text nor the password is anywhere.
void MemoryTest::exitLeavesNeitherTextNorPassword() {
  MemoryScan scan;
  const std::size_t line = scan.Add({"Qz7-window", "-line "});
  const std::size_t password = scan.Add({"Pw-Window", "-Q9z"});
  std::vector<MemoryScan::Found> found;
  {
    Window w;
    const std::string path = w.Path("exit.sec");
    SealDocument(path, Password());
    w.TypePassword(Password());
    w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
    QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
    w.TypeText("x");
    QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
    QVERIFY(w.Title().contains("(not modified)"));
    QTest::mouseClick(w[btnExit], Qt::LeftButton);
    QVERIFY(!w->isVisible());
  }
  // What the window left to be deleted later goes as the program's loop
  // would let it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QVERIFY(ScanAt(scan, "exit", found));
  QCOMPARE(found[line].utf8, 0u);
  QCOMPARE(found[line].utf16, 0u);
  QCOMPARE(found[password].utf8, 0u);
  QCOMPARE(found[password].utf16, 0u);
}

QTEST_MAIN(MemoryTest)
#include "memory_test.moc"
