// The main window's frame: its controls and menu, the title, the log, the
// password check, the progress bar, the error guard, shortcuts and the
// About window.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTime>

#include "app/about_form.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

class FrameTest : public QObject {
  Q_OBJECT

 private slots:
  void startState();
  void controls_data();
  void controls();
  void menuInOrder();
  void titleFollowsTheEditor();
  void logLines();
  void passwordCheck_data();
  void passwordCheck();
  void passwordShowHide();
  void showProgress_data();
  void showProgress();
  void errorsAreBoxedAndTheWindowGoesOn();
  void shortcuts_data();
  void shortcuts();
  void aboutWindow();
  void dialogFilters_data();
  void dialogFilters();
  void closing();
};

void FrameTest::startState() {
  Window w;
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  QCOMPARE(w->CurrentFileName(), std::string("Untitled"));
  QCOMPARE(w->PageControl1->currentIndex(), 0);
  QVERIFY(w->ProgressBar1->isVisibleTo(w->TabSheetEncrypt));
  QCOMPARE(w->ProgressBar1->minimum(), 0);
  QCOMPARE(w->ProgressBar1->maximum(), 100);
  QCOMPARE(w->ProgressBar1->value(), 0);
  QVERIFY(w->mnuEncryptFileNames->isCheckable());
  QVERIFY(!w->mnuEncryptFileNames->isChecked());
  QVERIFY(!w->EncryptFileNames());
  QCOMPARE(w->pwEdit->echoMode(), QLineEdit::Password);
  QVERIFY(w->MemoLog->toPlainText().isEmpty());
  QVERIFY(w.Status().isEmpty());
  QCOMPARE(w->session().ContainerBuffer.Size(), 0u);
  QVERIFY(!w->AboutForm->isVisible());

  // The first tab comes back whenever the window is shown again.
  w->PageControl1->setCurrentIndex(2);
  w->hide();
  w->show();
  QCOMPARE(w->PageControl1->currentIndex(), 0);
}

void FrameTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("picture");  // side of the picture; 0: none

  QTest::newRow("btnExit") << "btnExit"
                           << "Close" << QSize(99, 48) << 25;
  QTest::newRow("btnNew") << "btnNew"
                          << "New" << QSize(95, 38) << 25;
  QTest::newRow("btnOpenEditor") << "btnOpenEditor"
                                 << "Open" << QSize(95, 38) << 25;
  QTest::newRow("btnSaveEditor") << "btnSaveEditor"
                                 << "Save" << QSize(95, 38) << 25;
  QTest::newRow("btnEncrypt") << "btnEncrypt"
                              << "Encrypt\nFiles" << QSize(112, 71) << 25;
  QTest::newRow("btnDecryptFiles") << "btnDecryptFiles"
                                   << "Decrypt\nFiles" << QSize(112, 71) << 25;
  QTest::newRow("btnSecureDelete") << "btnSecureDelete"
                                   << "Secure\nDelete" << QSize(112, 71) << 26;
  QTest::newRow("pwEdit") << "pwEdit"
                          << "" << QSize(210, 27) << 0;
  QTest::newRow("Panel1") << "Panel1"
                          << "" << QSize(-1, 50) << 0;
  QTest::newRow("Panel2") << "Panel2"
                          << "" << QSize(-1, 40) << 0;
  QTest::newRow("ProgressBar1") << "ProgressBar1"
                                << "" << QSize(-1, 20) << 0;
  QTest::newRow("StatusBar1") << "StatusBar1"
                              << "" << QSize(-1, 21) << 0;
  QTest::newRow("MemoEditor") << "MemoEditor"
                              << "" << QSize() << 0;
  QTest::newRow("MemoLog") << "MemoLog"
                           << "" << QSize() << 0;
}

void FrameTest::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QSize, size);
  QFETCH(int, picture);
  Window w;
  auto* widget = w->findChild<QWidget*>(name);
  QVERIFY(widget != nullptr);
  if (size.width() > 0) QCOMPARE(widget->width(), size.width());
  if (size.height() > 0) QCOMPARE(widget->height(), size.height());
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QCOMPARE(button->text(), caption);
    // Never blank, whatever the desktop's icon theme holds.
    QCOMPARE(button->iconSize(), QSize(picture, picture));
    QVERIFY(!button->icon().pixmap(button->iconSize()).isNull());
  }
  if (name == "pwEdit") {
    QCOMPARE(widget->toolTip(), QString("Password"));
    QCOMPARE(widget->x(), 8);
  }
  if (name == "btnExit") {
    QCOMPARE(widget->geometry().right(), w->Panel1->width() - 2);
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->isReadOnly(), false);  // the log takes typing too
    const Qt::ScrollBarPolicy bars =
        name == "MemoEditor" ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    QCOMPARE(memo->verticalScrollBarPolicy(), bars);
    QCOMPARE(memo->horizontalScrollBarPolicy(), bars);
  }
}

void FrameTest::menuInOrder() {
  Window w;
  QCOMPARE(w->menuBar()->objectName(), QString("MainMenu1"));
  QStringList tabs;
  for (int i = 0; i < w->PageControl1->count(); ++i) {
    tabs << w->PageControl1->widget(i)->objectName() + "=" + w->PageControl1->tabText(i);
  }
  QCOMPARE(tabs, QStringList({"TabSheetEdit=Edit Text", "TabSheetEncrypt=Encrypt / Decrypt",
                              "TabSheetLog=Log"}));
  QStringList items;
  for (QAction* top : w->MainMenu1->actions()) {
    items << top->menu()->objectName() + "=" + top->text();
    for (QAction* item : top->menu()->actions()) {
      items << item->objectName() + "=" + (item->isSeparator() ? "-" : item->text());
    }
  }
  QCOMPARE(
      items,
      QStringList({"MenuFile=File", "MenuOpen=Open Encrypted Text File", "MenuSaveFile=Save",
                   "MenuSaveAs=Save As", "MenuCloseFile=Close File", "Separator1=-",
                   "MenuEncryptFile=Encrypt File", "MenuDecryptFile=Decrypt File", "Separator3=-",
                   "mnuClose=Exit", "MenuOptions=Options", "mnuEncryptFileNames=Encrypt File Names",
                   "Separator2=-", "mnuAbout=About"}));
}

void FrameTest::titleFollowsTheEditor() {
  Window w;
  w.TypeText("a");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));
  // Undoing back to the unchanged text clears the flag, and the title says so.
  QTest::keyClick(w->MemoEditor, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  w->SetEditorText("set by the program");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  w.TypeText("!");
  w->UpdateTitle("/home/u/diary.sec");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - /home/u/diary.sec (modified)"));
  // An empty name leaves the current file name as it was.
  w->UpdateTitle("");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0"));
  QCOMPARE(w->CurrentFileName(), std::string("/home/u/diary.sec"));
  QTest::mouseClick(w->btnNew, Qt::LeftButton);
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  QVERIFY(w.EditorText().isEmpty());
}

void FrameTest::logLines() {
  Window w;
  const QTime before = QTime::currentTime();
  w->Log("first");
  w->Log("second");
  w->LogWithSeparator("third");
  const QTime after = QTime::currentTime();
  QCOMPARE(w.LogMessages(), QStringList({"first", "second", "third", QString(55, '-') + " "}));
  QCOMPARE(w.Status(), QString("third"));
  for (const QString& line : w.LogLines()) {
    const QTime stamp = QTime::fromString(line.left(8), "hh:mm:ss");
    QVERIFY(stamp.isValid());
    // Across midnight the window wraps; the test then only checks the form.
    if (before <= after) QVERIFY(stamp >= before.addMSecs(-before.msec()) && stamp <= after);
  }
}

void FrameTest::passwordCheck_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("missing");
  QTest::newRow("empty") << "" << true;
  QTest::newRow("blanks") << "   " << true;
  QTest::newRow("tab and control characters") << QString("\t \x01\x1f") << true;
  QTest::newRow("blanks around a letter") << " a " << false;
  QTest::newRow("character 33") << "!" << false;
  QTest::newRow("no-break space counts") << QString(QChar(0xa0)) << false;
}

void FrameTest::passwordCheck() {
  QFETCH(QString, typed);
  QFETCH(bool, missing);
  Window w;
  w->pwEdit->setText(typed);
  w->btnNew->setFocus();
  QCOMPARE(w->PasswordMissing(), missing);
  const auto messages = w.dialogs().Of("message");
  if (missing) {
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].text, std::string("Please enter a password"));
    QTRY_VERIFY(w->pwEdit->hasFocus());
  } else {
    QVERIFY(messages.empty());
    QVERIFY(w->btnNew->hasFocus());
    // The password is used as typed, blanks included.
    QCOMPARE(Q(w->Password()), typed);
  }
}

void FrameTest::passwordShowHide() {
  Window w;
  w.TypePassword("secret");
  w->pwShow->trigger();
  QCOMPARE(w->pwEdit->echoMode(), QLineEdit::Normal);
  w->pwShow->trigger();
  QCOMPARE(w->pwEdit->echoMode(), QLineEdit::Password);
  QCOMPARE(Q(w->Password()), QString("secret"));
}

void FrameTest::showProgress_data() {
  QTest::addColumn<qint64>("done");
  QTest::addColumn<qint64>("total");
  QTest::addColumn<int>("position");
  QTest::newRow("1 of 8: 12.5 to the even 12") << qint64(1) << qint64(8) << 12;
  QTest::newRow("3 of 8: 37.5 to the even 38") << qint64(3) << qint64(8) << 38;
  QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33;
  QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 67;
  QTest::newRow("none done") << qint64(0) << qint64(5) << 0;
  QTest::newRow("total 0 counts as 1, the bar shows full") << qint64(2) << qint64(0) << 100;
  QTest::newRow("large files") << qint64(3) << qint64(4) << 75;
  QTest::newRow("beyond 32 bits") << qint64(6000000000) << qint64(8000000000) << 75;
}

void FrameTest::showProgress() {
  QFETCH(qint64, done);
  QFETCH(qint64, total);
  QFETCH(int, position);
  Window w;
  for (const bool visible : {true, false}) {
    w->ProgressBar1->setVisible(visible);
    w->ProgressBar1->setValue(50);
    w->ShowProgress(done, total);
    QCOMPARE(w->ProgressBar1->value(), position);
    QCOMPARE(w->ProgressBar1->isVisibleTo(w->TabSheetEncrypt), visible);
  }
}

void FrameTest::errorsAreBoxedAndTheWindowGoesOn() {
  Window w;
  const std::string shortDocument = w.Path("short.sec");
  WriteAll(shortDocument, QByteArray(127, 'x'));
  w.TypePassword("pw");
  w.TypeText("kept");
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{shortDocument}, {}});
  QTest::mouseClick(w->btnOpenEditor, Qt::LeftButton);
  const auto errors = w.dialogs().Of("error");
  QCOMPARE(errors.size(), 1u);
  QCOMPARE(errors[0].text, std::string("Stream read error"));
  QCOMPARE(w.EditorText(), QString("kept"));
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));
  // The window goes on working.
  QTest::mouseClick(w->btnNew, Qt::LeftButton);
  QVERIFY(w.EditorText().isEmpty());
}

void FrameTest::shortcuts_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("effect");
  QTest::newRow("Ctrl+N new") << int(Qt::Key_N) << int(Qt::ControlModifier) << "new";
  QTest::newRow("Ctrl+O open") << int(Qt::Key_O) << int(Qt::ControlModifier) << "open";
  QTest::newRow("Ctrl+S save") << int(Qt::Key_S) << int(Qt::ControlModifier) << "save";
  QTest::newRow("Ctrl+Shift+S save as")
      << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "save as";
  QTest::newRow("Ctrl+Q exit") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "exit";
}

void FrameTest::shortcuts() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, effect);
  Window w;
  w.TypePassword("pw");
  w.TypeText("text");
  QTest::keyClick(w->MemoEditor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  const auto& shown = w.dialogs().shown;
  // A button's shortcut clicks it after a short animation.
  if (effect == "new") QTRY_VERIFY(w.EditorText().isEmpty());
  if (effect == "open") {
    QCOMPARE(shown.size(), 1u);
    QCOMPARE(shown[0].kind, std::string("open"));
  }
  if (effect == "save" || effect == "save as") {
    QCOMPARE(shown.size(), 1u);
    QCOMPARE(shown[0].kind, std::string("save"));
    // Save proposes the document name; Save As makes it the current name first.
    QCOMPARE(w->CurrentFileName(), std::string(effect == "save" ? "Untitled" : "Untitled.sec"));
  }
  if (effect == "exit") QTRY_VERIFY(!w->isVisible());
}

void FrameTest::aboutWindow() {
  Window w;
  TAboutForm* about = w->AboutForm;
  QVERIFY(!about->isVisible());
  w->move(200, 100);
  w->mnuAbout->trigger();
  QVERIFY(about->isVisible());
  QVERIFY(!about->isModal());
  QCOMPARE(about->windowTitle(), QString("About Quillbox L"));
  QCOMPARE(about->size(), QSize(320, 415));
  QVERIFY((about->frameGeometry().center() - w->frameGeometry().center()).manhattanLength() <= 2);
  QCOMPARE(about->Label1->text(), QString("Quillbox L v1.0"));
  QVERIFY(about->Label1->font().bold());
  QCOMPARE(about->Label2->text(), QString("Compatible with Quillbox V4.02 Windows"));
  QCOMPARE(about->Image1->geometry(), QRect(119, 92, 71, 67));
  QVERIFY(!about->Image1->pixmap().isNull());
  QVERIFY(!about->Label3->text().isEmpty());
  QCOMPARE(about->Memo1->geometry(), QRect(32, 215, 264, 145));
  QCOMPARE(about->Memo1->document()->blockCount(), 2);  // disclaimer, warranty
  QCOMPARE(about->btnClose->geometry(), QRect(123, 376, 75, 25));
  // The main window stays usable while the About window is open.
  QTest::mouseClick(w->btnNew, Qt::LeftButton);
  w.TypeText("x");
  QCOMPARE(w.EditorText(), QString("x"));
  const QString notice = about->Memo1->toPlainText();
  QTest::mouseClick(about->btnClose, Qt::LeftButton);
  QVERIFY(!about->isVisible());
  w->mnuAbout->trigger();
  QVERIFY(about->isVisible());
  QCOMPARE(about->Memo1->toPlainText(), notice);
}

void FrameTest::dialogFilters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("entries");  // label=patterns as the dialog gets them
  QTest::newRow("open: *.* matches names without a dot too")
      << "SEC Files (*.sec)|*.sec|TXT Files (*.txt)|*.txt|All  Files (*.*)|*.*"
      << QStringList({"SEC Files (*.sec)=*.sec", "TXT Files (*.txt)=*.txt", "All  Files (*.*)=*"});
  QTest::newRow("decrypt") << "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*"
                           << QStringList({"Encrypted Files (*.sec)=*.sec", "All Files (*.*)=*"});
  QTest::newRow("a label without pattern lists every file")
      << "All Files (*.*)" << QStringList({"All Files (*.*)=*"});
  QTest::newRow("several patterns")
      << "Pictures|*.png;*.jpg;" << QStringList({"Pictures=*.png *.jpg"});
  QTest::newRow("none") << "" << QStringList();
}

void FrameTest::dialogFilters() {
  QFETCH(QString, filter);
  QFETCH(QStringList, entries);
  QStringList parsed;
  for (const FilterEntry& e : ParseFilter(filter.toStdString())) {
    parsed << Q(e.label + "=" + e.patterns);
  }
  QCOMPARE(parsed, entries);
}

void FrameTest::closing() {
  Window w;
  w.TypePassword("pw");
  w.TypeText("unsaved");
  w->session().SealEditorText();
  QVERIFY(w->session().ContainerBuffer.Size() > 0);
  QTest::mouseClick(w->btnExit, Qt::LeftButton);
  // No question, even with unsaved text; the buffer is emptied.
  QVERIFY(!w->isVisible());
  QVERIFY(w.dialogs().shown.empty());
  QCOMPARE(w->session().ContainerBuffer.Size(), 0u);
}

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
