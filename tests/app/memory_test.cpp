// What the window leaves in its memory: the test program links the
// programs' wiping free (as the window does) and reads its own memory
// through /proc/self/mem, counting copies of a document's lines in UTF-8 and
// UTF-16 at each moment of the document's life.
#include <QAction>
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
};

// Opened, the text is found (the count sees what it looks for); saved and
// then closed, not one line is left anywhere in the process.
void MemoryTest::closeFileLeavesNoText() {
  MemoryScan scan;
  const std::size_t line = scan.Add({"Qz7-window", "-line "});
  std::vector<MemoryScan::Found> found;
  Window w;
  const std::string path = w.Path("memory.sec");
  SealDocument(path, "Pw-Window-Q9z");
  w.TypePassword("Pw-Window-Q9z");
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

QTEST_MAIN(MemoryTest)
#include "memory_test.moc"
