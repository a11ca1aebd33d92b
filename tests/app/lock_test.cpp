// Locking the window: what it hides and clears, what survives, unlocking
// with the right password only (the document's own password among them),
// Close from the lock panel, the idle timer and
// its remembered setting, a batch stopped after the file in hand, the
// clipboard marks, and the desktop's D-Bus signals on a private bus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "app/about_form.h"
#include "app/common/secret_clipboard.h"
#include "app/lock/idle_watch.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_settings.h"
#include "app/lock/lock_signals.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

namespace {

constexpr const char* kPassword = "correct horse";

void Unlock(Window& w, const QString& password) {
  QTest::keyClicks(w[edUnlockPassword], password);
  QTest::mouseClick(w[btnUnlock], Qt::LeftButton);
}

// A window with a changed document and its password in the field.
void Edit(Window& w) {
  w.TypePassword(kPassword);
  w.TypeText("Dear diary\n");
}

// A copy of a reference document (its text kHelloText, its password
// kHelloPassword) opened in the window, with unsaved changes.
constexpr const char* kHelloPassword = "correct horse";
constexpr const char* kHelloText = "Hello, World!\nSecond line\n";

std::string OpenChangedHello(Window& w) {
  const std::string path = w.Path("diary.sec");
  WriteAll(path, ReadAll(Window::Fixture("hello.sec")));
  w.TypePassword(kHelloPassword);
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  w.TypeText("more\n");
  return path;
}

bool ShowsLockPanelOnly(Window& w) {
  return w[ClientPages]->currentWidget() == w[LockPanel] && w[LockPanel]->isVisible() &&
         !w[MemoEditor]->isVisible() && !w[MemoLog]->isVisible() && !w[pwEdit]->isVisible() &&
         !w[StatusLine]->isVisible() && !w[MainMenu1]->isEnabled();
}

}  // namespace

class LockTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void ctrlLHidesEverythingAndKeepsTheText();
  void onlyTheRightPasswordUnlocks();
  void theDocumentsPasswordUnlocksToo_data();
  void theDocumentsPasswordUnlocksToo();
  void emptyFieldCtrlLAsksForALockPassword_data();
  void emptyFieldCtrlLAsksForALockPassword();
  void lockWithoutAPasswordSaysSo();
  void closeFromTheLockPanel_data();
  void closeFromTheLockPanel();
  void openDialogsAreCancelled();
  void idleTimerLocks();
  void lockAfterIsRemembered();
  void batchStopsAfterTheFileInHand();
  void copiesOutOfTheEditorAreMarkedAndCleared();
  void desktopSignalsOnAPrivateBus();
};

void LockTest::ctrlLHidesEverythingAndKeepsTheText() {
  Window w;
  Edit(w);
  QTest::keyClick(w[MemoEditor], Qt::Key_L, Qt::ControlModifier);
  QVERIFY(w->Locked());
  QVERIFY(ShowsLockPanelOnly(w));
  QCOMPARE(w[pwEdit]->text(), QString());
  // No undo step brings the password back.
  QVERIFY(!w[pwEdit]->isUndoAvailable());
  // Only Close works: no command, no key of one.
  for (QAction* a : {w[actNew], w[MenuOpen], w[MenuSaveFile], w[MenuSaveAs], w[MenuEncryptFile],
                     w[mnuLock], w[mnuAbout]}) {
    QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
  }
  QVERIFY(w[mnuClose]->isEnabled());
  QTest::keyClick(w[edUnlockPassword], Qt::Key_S, Qt::ControlModifier);
  QVERIFY(w.dialogs().shown.empty());
  // The unsaved text waits sealed under the password: the editor is empty,
  // with no undo step that brings it back.
  QCOMPARE(w.EditorText(), QString());
  QVERIFY(!w[MemoEditor]->document()->isUndoAvailable());
  // Unlocked, it is back as it was: text, cursor, modified mark.
  Unlock(w, kPassword);
  QCOMPARE(w.EditorText(), QString("Dear diary\n"));
  QVERIFY(w[MemoEditor]->document()->isModified());
  QCOMPARE(w[MemoEditor]->textCursor().position(), 11);
}

void LockTest::onlyTheRightPasswordUnlocks() {
  Window w;
  Edit(w);
  w[mnuLock]->trigger();
  Unlock(w, "correct horse ");
  QVERIFY(w->Locked());
  QCOMPARE(w[lblUnlockMessage]->text(), QString("Wrong password. The window stays locked."));
  QCOMPARE(w[edUnlockPassword]->text(), QString());
  // The next try is typed where it counts, not on a button.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w[edUnlockPassword]));
  Unlock(w, kPassword);
  QVERIFY(!w->Locked());
  // Typing goes on in the text, where it was before the lock.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w[MemoEditor]));
  QVERIFY(w[MemoEditor]->isVisible() && w[pwEdit]->isVisible() && w[MainMenu1]->isEnabled());
  QVERIFY(w[MenuSaveFile]->isEnabled() && w[actNew]->isEnabled());
  QCOMPARE(w[pwEdit]->text(), QString(kPassword));
  QCOMPARE(w.EditorText(), QString("Dear diary\n"));
  QCOMPARE(w.LogMessages(), QStringList({"Locked (on request)", "Unlocked"}));
}

// A document opened with one password, the field then changed by a slip:
// the lock, however taken, opens with the document's password as well as
// with the field's (or its own), gives the sealed text back either way, and
// after an unlock with either, the next lock opens with the document's
// password again.
void LockTest::theDocumentsPasswordUnlocksToo_data() {
  QTest::addColumn<QString>("lockedBy");  // "keys", "idle" or "own password"
  QTest::addColumn<QString>("opener");
  const QString document = kHelloPassword, field = "correct horse battery";
  for (const char* lockedBy : {"keys", "idle", "own password"}) {
    const QString lockPassword = QString(lockedBy) == "own password" ? QString("lock pw") : field;
    QTest::addRow("%s, document's password", lockedBy) << QString(lockedBy) << document;
    QTest::addRow("%s, lock's password", lockedBy) << QString(lockedBy) << lockPassword;
  }
}

void LockTest::theDocumentsPasswordUnlocksToo() {
  QFETCH(QString, lockedBy);
  QFETCH(QString, opener);
  Window w;
  const std::string path = OpenChangedHello(w);
  const QString changed = QString(kHelloText) + "more\n";
  const auto lock = [&] {
    if (lockedBy == "idle") {
      w[IdleWatch]->SetInterval(std::chrono::milliseconds(30));
      QTRY_VERIFY(w->Locked());
      w[IdleWatch]->SetInterval(std::chrono::milliseconds(0));
    } else {
      QTest::keyClick(w[MemoEditor], Qt::Key_L, Qt::ControlModifier);
    }
    QVERIFY(w->Locked());
  };
  if (lockedBy == "own password") {
    w.TypePassword("");
    w.dialogs().passwordAnswers = {std::string("lock pw"), std::string("lock pw")};
  } else {
    w.TypePassword("correct horse battery");
  }
  lock();
  QCOMPARE(w.EditorText(), QString());
  // The panel names the document whose password opens it, by its whole path.
  QVERIFY2(w[lblLocked]->text().contains(QFileInfo(Q(path)).absoluteFilePath()),
           qPrintable(w[lblLocked]->text()));
  Unlock(w, "correct hors");
  QVERIFY(w->Locked());
  QCOMPARE(w[lblUnlockMessage]->text(), QString("Wrong password. The window stays locked."));
  Unlock(w, opener);
  QVERIFY(!w->Locked());
  QCOMPARE(w.EditorText(), changed);
  QVERIFY(w[MemoEditor]->document()->isModified());

  // Locked again (the field now holds the password that opened it), the
  // document's password opens it as before.
  if (lockedBy == "own password") {
    w.dialogs().passwordAnswers = {std::string("lock pw"), std::string("lock pw")};
  }
  lock();
  QCOMPARE(w.EditorText(), QString());
  // Named only when the lock's password is another than the document's.
  const bool another = lockedBy == "own password" || opener != kHelloPassword;
  QCOMPARE(w[lblLocked]->text().contains(QFileInfo(Q(path)).absoluteFilePath()), another);
  Unlock(w, kHelloPassword);
  QVERIFY(!w->Locked());
  QCOMPARE(w.EditorText(), changed);
}

// Ctrl+L with an empty password field asks for a password to lock with,
// typed twice; a bare Enter never opens that lock, and the field stays empty
// after it opens.
void LockTest::emptyFieldCtrlLAsksForALockPassword_data() {
  QTest::addColumn<QStringList>("typed");  // the answers to the two questions; "-" cancels
  QTest::addColumn<bool>("locks");
  QTest::addColumn<QString>("message");
  QTest::newRow("typed twice") << QStringList{"lock pw", "lock pw"} << true << QString();
  QTest::newRow("typed differently")
      << QStringList{"lock pw", "lock pq"} << false
      << QString("The passwords do not match. The window is not locked.");
  QTest::newRow("blank") << QStringList{" \t"} << false
                         << QString("A lock needs a password. The window is not locked.");
  QTest::newRow("cancelled") << QStringList{"-"} << false << QString();
}

void LockTest::emptyFieldCtrlLAsksForALockPassword() {
  QFETCH(QStringList, typed);
  QFETCH(bool, locks);
  QFETCH(QString, message);
  Window w;
  w.TypeText("note typed before any password\n");
  for (const QString& answer : typed) {
    w.dialogs().passwordAnswers.push_back(answer == "-" ? std::nullopt
                                                        : std::optional(answer.toStdString()));
  }
  QTest::keyClick(w[MemoEditor], Qt::Key_L, Qt::ControlModifier);
  QCOMPARE(w->Locked(), locks);
  const auto messages = w.dialogs().Of("message");
  QCOMPARE(messages.empty(), message.isEmpty());
  if (!message.isEmpty()) QCOMPARE(Q(messages.back().text), message);
  if (!locks) return;
  QVERIFY(w[edUnlockPassword]->isVisible());
  QTest::keyClick(w[edUnlockPassword], Qt::Key_Return);
  QVERIFY(w->Locked());
  Unlock(w, "lock pw");
  QVERIFY(!w->Locked());
  QVERIFY(w[pwEdit]->text().isEmpty());
  QCOMPARE(w.EditorText(), QString("note typed before any password\n"));
}

// An idle or session lock before any password was typed has nothing to
// check: the panel says so, and only its explicit button shows the window.
void LockTest::lockWithoutAPasswordSaysSo() {
  Window w;
  w.TypeText("note\n");
  w->Lock("no input for 5 min");
  QVERIFY(w->Locked());
  QVERIFY2(w[lblLocked]->text().contains("no password protects it"),
           qPrintable(w[lblLocked]->text()));
  QVERIFY(!w[edUnlockPassword]->isVisible());
  QCOMPARE(w[btnUnlock]->text(), QString("&Show Without Password"));
  QVERIFY(w.LogMessages().contains("Locked (no input for 5 min): no password protects the window"));
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : w[LockPanel], key);
    QVERIFY(w->Locked());
  }
  QTest::mouseClick(w[btnUnlock], Qt::LeftButton);
  QVERIFY(!w->Locked());
  QVERIFY(w[edUnlockPassword]->isHidden() || !w[LockPanel]->isVisible());
  // Typing goes on in the empty password field.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w[pwEdit]));
}

// Closing the locked window asks one question, which can be answered
// without the password; the text goes only after a plain choice to close
// without saving.
void LockTest::closeFromTheLockPanel_data() {
  QTest::addColumn<bool>("withPassword");  // else an idle lock with the field empty
  QTest::addColumn<bool>("changed");
  QTest::addColumn<int>("answer");  // the choice's index; -1 cancels
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QString>("message");
  QTest::newRow("unlock stays, to save")
      << true << true << 0 << false
      << QString("Type the password to unlock the window, then save the changes.");
  QTest::newRow("close without saving") << true << true << 1 << true << QString();
  QTest::newRow("cancel stays") << true << true << -1 << false << QString();
  QTest::newRow("nothing unsaved closes unasked") << true << false << -1 << true << QString();
  QTest::newRow("no password: unlock stays, to save")
      << false << true << 0 << false << QString("Show the window again, then save the changes.");
  QTest::newRow("no password: close without saving") << false << true << 1 << true << QString();
}

void LockTest::closeFromTheLockPanel() {
  QFETCH(bool, withPassword);
  QFETCH(bool, changed);
  QFETCH(int, answer);
  QFETCH(bool, closes);
  QFETCH(QString, message);
  Window w;
  const std::string path = OpenChangedHello(w);
  if (!changed) w[MemoEditor]->document()->setModified(false);
  if (withPassword) {
    w[mnuLock]->trigger();
  } else {
    w.TypePassword("");
    w->Lock("no input for 10 min");
  }
  w.dialogs().choiceAnswers.push_back(answer < 0 ? std::nullopt
                                                 : std::optional(std::size_t(answer)));
  const std::size_t shownBefore = w.dialogs().shown.size();
  QTest::mouseClick(w[btnLockClose], Qt::LeftButton);
  const auto asked = w.dialogs().Of("choose");
  QCOMPARE(asked.size(), changed ? 1u : 0u);
  if (changed) {
    QCOMPARE(Q(asked[0].text), "The window is locked, and " +
                                   QFileInfo(Q(path)).absoluteFilePath() +
                                   " has unsaved changes.\n\nUnlock the window to save them, "
                                   "or close without saving?");
    QCOMPARE(Q(asked[0].title), QString("&Unlock|Close &Without Saving"));
  }
  // Nothing else is asked, and nothing said that cannot be acted on.
  QCOMPARE(w.dialogs().shown.size() - shownBefore, asked.size());
  QCOMPARE(!w->isVisible(), closes);
  QCOMPARE(w[lblUnlockMessage]->text(), message);
  if (closes) return;
  QVERIFY(w->Locked());
  if (withPassword) {
    // Still locked, typing goes to the password field, not to a button.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w[edUnlockPassword]));
    // The changes wait, sealed, for the unlock; then they can be saved.
    Unlock(w, kHelloPassword);
  } else {
    QTest::mouseClick(w[btnUnlock], Qt::LeftButton);
    w.TypePassword(kHelloPassword);
  }
  QCOMPARE(w.EditorText(), QString(kHelloText) + "more\n");
  QVERIFY(w[MemoEditor]->document()->isModified());
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(!w[MemoEditor]->document()->isModified());
}

void LockTest::openDialogsAreCancelled() {
  Window w;
  w.TypePassword(kPassword);
  w->mnuAboutClick();
  auto* dialog = new QDialog(&w.form());
  dialog->show();
  QSignalSpy rejected(dialog, &QDialog::rejected);
  w[mnuLock]->trigger();
  QCOMPARE(rejected.count(), 1);
  QVERIFY(!dialog->isVisible());
  QVERIFY(!w[AboutForm]->isVisible());
}

void LockTest::idleTimerLocks() {
  Window w;
  Edit(w);
  QVERIFY(w[IdleWatch]->Active());
  QCOMPARE(w[IdleWatch]->Interval(), std::chrono::milliseconds(std::chrono::minutes(10)));
  w[IdleWatch]->SetInterval(std::chrono::milliseconds(30));
  QTRY_VERIFY(w->Locked());
  QVERIFY(ShowsLockPanelOnly(w));
  QCOMPARE(w[pwEdit]->text(), QString());
  w[IdleWatch]->SetInterval(std::chrono::milliseconds(0));
  QVERIFY(!w[IdleWatch]->Active());
}

void LockTest::lockAfterIsRemembered() {
  SaveLockMinutes(kDefaultLockMinutes);
  {
    Window w;
    QVERIFY(w->findChild<QAction*>("mnuLockAfter10")->isChecked());
    w->findChild<QAction*>("mnuLockAfterNever")->trigger();
    QVERIFY(!w[IdleWatch]->Active());
  }
  QCOMPARE(LoadLockMinutes(), 0);
  {
    Window w;
    QVERIFY(w->findChild<QAction*>("mnuLockAfterNever")->isChecked());
    QVERIFY(!w[IdleWatch]->Active());
    w->findChild<QAction*>("mnuLockAfter5")->trigger();
    QCOMPARE(w[IdleWatch]->Interval(), std::chrono::milliseconds(std::chrono::minutes(5)));
  }
  QCOMPARE(LoadLockMinutes(), 5);
  SaveLockMinutes(12345);  // not offered: the default
  QCOMPARE(LoadLockMinutes(), kDefaultLockMinutes);
  SaveLockMinutes(kDefaultLockMinutes);
}

void LockTest::batchStopsAfterTheFileInHand() {
  Window w;
  w.TypePassword(kPassword);
  const std::vector<std::string> files = {w.Path("a.pdf"), w.Path("b.pdf"), w.Path("c.pdf")};
  for (const auto& file : files) WriteAll(file, QByteArray(300000, 'x'));
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{files, {}});
  w.ConfirmPassword(kPassword);
  // Locks as soon as the window's events run beside the batch, inside the first file.
  QTimer::singleShot(0, &w.form(), [&] { w->Lock("test"); });
  QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);
  QVERIFY(w->Locked());
  QCOMPARE(w[pwEdit]->text(), QString());
  QVERIFY(!Exists(files[0]) && Exists(w.Path("a.cqs.sec")));
  QVERIFY(Exists(files[1]) && Exists(files[2]));
  QVERIFY(w.LogMessages().contains("Stopping after the current file"));
  QCOMPARE(w.LogMessages().last(), QString("1 encrypted"));
  QVERIFY(!w[btnEncrypt]->isEnabled() && !w[MenuOpen]->isEnabled());
  // The first file's container was made with the password throughout.
  Unlock(w, kPassword);
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{w.Path("a.cqs.sec")}, {}});
  QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);
  QCOMPARE(ReadAll(files[0]), QByteArray(300000, 'x'));
}

void LockTest::copiesOutOfTheEditorAreMarkedAndCleared() {
  Window w;
  Edit(w);
  QClipboard* clipboard = QGuiApplication::clipboard();
  w[MemoEditor]->selectAll();
  w[MemoEditor]->copy();
  // The hint is listed from the start (a clipboard manager may look at the
  // list before it reads anything), and the text is there once, as text.
  QCOMPARE(clipboard->mimeData()->formats(),
           QStringList({"text/plain", QString(kPasswordManagerHint)}));
  QCOMPARE(clipboard->mimeData()->data(kPasswordManagerHint), QByteArray("secret"));
  QCOMPARE(clipboard->text(), QString("Dear diary\n"));
  w[mnuLock]->trigger();
  QCOMPARE(clipboard->text(), QString());
  Unlock(w, kPassword);

  // Options > Clear Clipboard After: the clock runs while the copy is ours.
  auto* timer = qApp->findChild<QTimer*>("ClipboardClearTimer");
  QVERIFY(timer != nullptr);
  w->findChild<QAction*>("mnuClearClipboardAfter30")->trigger();
  w[MemoEditor]->selectAll();
  w[MemoEditor]->copy();
  QVERIFY(timer->isActive());
  QCOMPARE(timer->interval(), 30000);
  timer->start(0);  // the 30 seconds pass
  QTRY_COMPARE(clipboard->text(), QString());
  w->findChild<QAction*>("mnuClearClipboardAfter0")->trigger();
  w[MemoEditor]->selectAll();
  w[MemoEditor]->copy();
  QVERIFY(!timer->isActive());
  // Close File takes what was copied out of the text with it.
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  w[MenuCloseFile]->trigger();
  QCOMPARE(clipboard->text(), QString());
  w.TypeText("Dear diary\n");

  // Text someone else put there stays, on lock and on close.
  clipboard->setText("shopping list");
  w[mnuLock]->trigger();
  QCOMPARE(clipboard->text(), QString("shopping list"));
  Unlock(w, kPassword);

  w[MemoEditor]->selectAll();
  w[MemoEditor]->copy();
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  w->close();
  QCOMPARE(clipboard->text(), QString());
}

void LockTest::desktopSignalsOnAPrivateBus() {
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed: the D-Bus signals are not tested");
  QProcess bus;
  bus.start(daemon, {"--session", "--nofork", "--print-address"});
  QVERIFY(bus.waitForReadyRead(10000));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  {
    QDBusConnection connection = QDBusConnection::connectToBus(address, "quillbox-lock-test");
    QVERIFY(connection.isConnected());
    TLockSignals desktop(connection, connection, nullptr);
    QCOMPARE(desktop.Listening(), 3);
    QSignalSpy requested(&desktop, &TLockSignals::LockRequested);
    const auto send = [&](const char* path, const char* interface, const char* name,
                          const QVariantList& arguments) {
      QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
      message.setArguments(arguments);
      QVERIFY(connection.send(message));
    };
    send("/org/freedesktop/login1/session/_32", "org.freedesktop.login1.Session", "Lock", {});
    QTRY_COMPARE(requested.count(), 1);
    send("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {false});
    send("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});
    send("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
    QTRY_COMPARE(requested.count(), 2);
    send("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    QTRY_COMPARE(requested.count(), 3);
    QCOMPARE(requested[0][0].toString(), QString("the session was locked"));
    QCOMPARE(requested[1][0].toString(), QString("the computer is going to sleep"));
    QCOMPARE(requested[2][0].toString(), QString("the screen saver started"));
  }
  QDBusConnection::disconnectFromBus("quillbox-lock-test");
  bus.terminate();
  bus.waitForFinished();

  // The window locks on what the signals report.
  Window w;
  Edit(w);
  emit w[LockSignals]->LockRequested("the session was locked");
  QVERIFY(w->Locked());
  QCOMPARE(w.LogMessages().last(), QString("Locked (the session was locked)"));
}

QTEST_MAIN(LockTest)
#include "lock_test.moc"
