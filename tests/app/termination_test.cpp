// SIGTERM, SIGHUP and SIGQUIT close the window the way its close box does:
// at once when nothing is unsaved, after the save question when something
// is (Cancel keeps the window and the text), and after the file in hand when
// a batch runs.
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/batch/batch_part.h"
#include "app/termination_signals.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

class TerminationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformWarnings(); }
  void closesAsTheCloseBoxDoes_data();
  void closesAsTheCloseBoxDoes();
  void aRunningBatchStopsAfterTheFileInHand();
};

void TerminationTest::closesAsTheCloseBoxDoes_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("changed");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closed");
  const int no = int(Answer::No), cancel = int(Answer::Cancel);
  QTest::newRow("SIGTERM, nothing unsaved: closes") << SIGTERM << false << -1 << true;
  QTest::newRow("SIGHUP, nothing unsaved: closes") << SIGHUP << false << -1 << true;
  QTest::newRow("SIGTERM, unsaved, Cancel: stays") << SIGTERM << true << cancel << false;
  QTest::newRow("SIGQUIT, unsaved, Cancel: stays") << SIGQUIT << true << cancel << false;
  QTest::newRow("SIGHUP, unsaved, No: closes") << SIGHUP << true << no << true;
}

void TerminationTest::closesAsTheCloseBoxDoes() {
  QFETCH(int, signal);
  QFETCH(bool, changed);
  QFETCH(int, answer);
  QFETCH(bool, closed);
  Window w;
  TTerminationSignals termination;
  CloseOnTermination(termination, w.form());
  w.TypePassword("pw");
  if (changed) w.TypeText("unsaved");
  if (answer >= 0) w.dialogs().yesNoCancelAnswers.push_back(Answer(answer));
  QVERIFY(w->isVisible());
  // Twice at once: still one question.
  std::raise(signal);
  std::raise(signal);

  if (closed) {
    QTRY_VERIFY(!w->isVisible());
  } else {
    QTRY_COMPARE(w.dialogs().Of("yesnocancel").size(), 1u);
    // Both signals were in the pipe before the first was read: nothing more
    // is waiting.
    QCoreApplication::processEvents();
    QVERIFY(w->isVisible());
    QCOMPARE(w.EditorText(), QString("unsaved"));
  }
  QCOMPARE(w.dialogs().Of("yesnocancel").size(), changed ? 1u : 0u);
}

void TerminationTest::aRunningBatchStopsAfterTheFileInHand() {
  Window w;
  TTerminationSignals termination;
  CloseOnTermination(termination, w.form());
  std::vector<std::string> files;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    files.push_back(w.Path(name));
    WriteAll(files.back(), "content");
  }
  w.TypePassword("correct horse");
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{files, {}});
  w.ConfirmPassword("correct horse");
  // As soon as the window's events run beside the batch, inside the first file.
  QTimer::singleShot(0, &w.form(), [] { std::raise(SIGTERM); });
  QTest::mouseClick(w->Batch().btnEncrypt, Qt::LeftButton);

  QTRY_VERIFY(!w->isVisible());
  const QStringList log = w.LogMessages();
  QVERIFY2(log.contains("Stopping after the current file"), qPrintable(log.join('\n')));
  const QString stopped = log.at(log.size() - 2);
  QVERIFY2(stopped.startsWith("Closing: stopped after the file in progress;"), qPrintable(stopped));
  // Every file is whole or encrypted, and the last one was never reached.
  int encrypted = 0;
  for (const auto& file : files) {
    if (Exists(file)) {
      QCOMPARE(ReadAll(file), QByteArray("content"));
    } else {
      ++encrypted;
    }
  }
  QVERIFY(encrypted >= 1 && encrypted < 5);
  QVERIFY(log.last().startsWith(QString::number(encrypted) + " encrypted"));
}

QTEST_MAIN(TerminationTest)
#include "termination_test.moc"
