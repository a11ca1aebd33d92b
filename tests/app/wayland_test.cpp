// The window on a Wayland compositor of its own (run by run_on_wayland.sh on
// a headless one): it shows, a document is saved and opened again, the idle
// timer locks it and files dragged over it are taken, as on X11. A headless
// compositor has no seat, so neither keyboard focus (which shortcuts and an
// active window need) nor the clipboard (which Wayland hands only to a
// seat's focused window) can be tried here; the README says what differs.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "tests/app/window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

class WaylandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void documentIsSavedAndOpenedAgain();
  void idleTimerLocks();
  void draggedFilesAreTaken();
};

void WaylandTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
}

void WaylandTest::documentIsSavedAndOpenedAgain() {
  Window w;
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form()));
  w.TypePassword("correct horse");
  w.TypeText("Dear diary\n");
  const std::string path = w.Path("diary.sec");
  w.ConfirmPassword("correct horse");
  w.dialogs().saveChoices.push_back(path);
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(Exists(path));

  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  QCOMPARE(w.EditorText(), QString());
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  QTRY_COMPARE(w.EditorText(), QString("Dear diary\n"));
}

void WaylandTest::idleTimerLocks() {
  Window w;
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form()));
  w.TypePassword("correct horse");
  w.TypeText("Dear diary\n");
  w[IdleWatch]->SetInterval(std::chrono::milliseconds(50));
  QTRY_VERIFY(w->Locked());
  w[edUnlockPassword]->setText("correct horse");
  QTest::mouseClick(w[btnUnlock], Qt::LeftButton);
  QVERIFY(!w->Locked());
  w[IdleWatch]->SetInterval(std::chrono::milliseconds(0));
}

void WaylandTest::draggedFilesAreTaken() {
  Window w;
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form()));
  const std::string path = w.Path("notes.txt");
  WriteAll(path, "milk, eggs");
  w->PageControl1->setCurrentWidget(w[TabSheetEncrypt]);
  QMimeData dragged;
  dragged.setUrls({QUrl::fromLocalFile(Q(path))});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w[TabSheetEncrypt], &enter);
  QVERIFY(enter.isAccepted());
}

QTEST_MAIN(WaylandTest)
#include "wayland_test.moc"
