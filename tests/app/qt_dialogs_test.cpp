// The boxes and dialogs the program really shows (QtDialogs), driven by the
// keyboard: which answer Enter and Escape give, and the password dialog with
// its strength bar and generator.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/common/secret_clipboard.h"
#include "app/dialogs/password_dialog.h"
#include "app/dialogs/qt_dialogs.h"
#include "containers/passwords/password_generator.h"
#include "window_fixture.h"

using namespace quillbox::app;

namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void OnModal(const std::function<void(QWidget*)>& act) {
  // OnModal has to come before the call that opens the dialog: that call blocks in the dialog's
  // own event loop, and the timer ticks inside it. The timer has no parent and frees itself once
  // it has met a dialog, so each OnModal needs one dialog to follow.
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    // Ticks that come before the dialog is up do nothing, and the next one looks again 5 ms later.
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped before `act` runs, because key clicks and QTRY_VERIFY let events through, and
    // another tick would run `act` a second time. The deletion is deferred because this code runs
    // inside the timer's own signal.
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start();
}

// Arms one key for the next dialog, so it too goes before the blocking call. The key is sent to
// the dialog itself and not to a chosen button, which leaves the answer to the dialog's default
// and escape handling.
void Press(int key) {
  OnModal([key](QWidget* modal) { QTest::keyClick(modal, Qt::Key(key)); });
}

// What a chooser's accept button says, without its access key marker.
QString AcceptCaption(QWidget* chooser) {
  // The button is found by its role, whatever its text: "&Open" comes back as "Open". With no such
  // button the result is empty and the caller's comparison fails.
  auto* buttons = chooser->findChild<QDialogButtonBox*>();
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
      return button->text().remove('&');
    }
  }
  return {};
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// its namesake, which then runs once for each row and reads it with QFETCH.
class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this slot once, ahead of all the tests.
  void initTestCase() { testing::QuietPlatformWarnings(); }
  void yesNoQuestionsDefaultToNo_data();
  void yesNoQuestionsDefaultToNo();
  void saveQuestionKeys_data();
  void saveQuestionKeys();
  void passwordDialog();
  void passwordDialogAnswers_data();
  void passwordDialogAnswers();
  void newPasswordStrengthAsTyped_data();
  void newPasswordStrengthAsTyped();
  void weakPasswordIsWarnedButTaken();
  void generatedPasswordIsShownAndCopied_data();
  void generatedPasswordIsShownAndCopied();
  void generatedPasswordReplacesTheTypedOne();
  void lineNumberDialog_data();
  void lineNumberDialog();
  void folderChooserRefusesAnEmptyEnter();
  void choosersNameTheirAct_data();
  void choosersNameTheirAct();
  void choosersFollowTheWindowsPalette_data();
  void choosersFollowTheWindowsPalette();
  void choosersDeleteNothing();

 private:
  // Shared by the tests as the dialogs' parent. No test shows or recolours it; the palette test
  // makes a window of its own, so its dark colours do not reach the others.
  QWidget parent_;
};

void QtDialogsTest::yesNoQuestionsDefaultToNo_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("answer");
  QTest::newRow("Enter answers No") << int(Qt::Key_Return) << false;
  QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << false;
  // Key 0 means no key: the test clicks the Yes button instead, since neither Enter nor Escape
  // gives that answer.
  QTest::newRow("the Yes button answers Yes") << 0 << true;
}

void QtDialogsTest::yesNoQuestionsDefaultToNo() {
  QFETCH(int, key);
  QFETCH(bool, answer);
  QtDialogs dialogs(&parent_);
  bool titled = false;
  // Capturing by reference works because AskYesNo returns only after the box has closed, while the
  // locals are still alive.
  OnModal([&](QWidget* modal) {
    // Noted here and checked after the call. A failing QVERIFY returns only from the lambda, which
    // would leave the box open and the test waiting.
    titled = modal->windowTitle() == "Replace?";
    if (key == 0) {
      qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    } else {
      QTest::keyClick(modal, Qt::Key(key));
    }
  });
  QCOMPARE(dialogs.AskYesNo("Replace?", "notes.sec already exists.\nDo you want to replace it?"),
           answer);
  QVERIFY(titled);
}

// Enter accepts here, unlike in the yes/no question, and Escape gives Cancel, which is an answer
// apart from No. Answers are held as plain ints, which Qt Test can store and print without knowing
// the Answer type.
void QtDialogsTest::saveQuestionKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("answer");
  QTest::newRow("Enter saves") << int(Qt::Key_Return) << int(Answer::Yes);
  QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << int(Answer::Cancel);
}

void QtDialogsTest::saveQuestionKeys() {
  QFETCH(int, key);
  QFETCH(int, answer);
  QtDialogs dialogs(&parent_);
  Press(key);
  QCOMPARE(int(dialogs.AskYesNoCancel("Save changes to Untitled?")), answer);
}

// Works on the dialog object directly, without showing or running it, so no OnModal is needed.
void QtDialogsTest::passwordDialog() {
  const QString title = "Confirm password";
  TPasswordDialog dialog(&parent_, title, "Type the password again:");
  QCOMPARE(dialog.windowTitle(), title);
  // Room for the whole title beside the frame's own buttons.
  QVERIFY(dialog.minimumWidth() >= dialog.fontMetrics().horizontalAdvance(title) + 100);
  QCOMPARE(dialog.pwAgain->echoMode(), QLineEdit::Password);
  QCOMPARE(dialog.pwAgain->placeholderText(), QString("Password"));
  // Each trigger flips the field between hidden and readable. The action's text names what the
  // next trigger would do, so it reads "Hide password" while the password can be read.
  dialog.pwShow->trigger();
  QCOMPARE(dialog.pwAgain->echoMode(), QLineEdit::Normal);
  QCOMPARE(dialog.pwShow->text(), QString("Hide password"));
  dialog.pwShow->trigger();
  QCOMPARE(dialog.pwAgain->echoMode(), QLineEdit::Password);
  QCOMPARE(dialog.pwShow->text(), QString("Show password"));
}

// Enter with nothing typed would choose whatever folder the chooser opened
// in; it is refused, and a name typed and confirmed with Enter is taken.
void QtDialogsTest::folderChooserRefusesAnEmptyEnter() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("chosen"));
  QtDialogs dialogs(&parent_);
  bool stayedOpen = false;
  OnModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    QVERIFY(chooser != nullptr);
    // Moves the chooser to the temporary folder, so that the bare name "chosen" typed below
    // resolves inside it.
    chooser->setDirectory(dir.path());
    // This is the object name of the name field in Qt's own chooser. The lookup depends on that
    // chooser being used and not the desktop's.
    auto* field = chooser->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(field != nullptr);
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    // Read between the two Enters: the chooser must still be open after the empty one, and the
    // second one closes it with the folder typed.
    stayedOpen = chooser->isVisible();
    QTest::keyClicks(field, "chosen");
    QTest::keyClick(field, Qt::Key_Return);
  });
  const std::optional<std::string> folder = dialogs.ChooseFolder("Encrypt Folder");
  QVERIFY(stayedOpen);
  QVERIFY(folder.has_value());
  QCOMPARE(QString::fromStdString(*folder), dir.filePath("chosen"));
}

void QtDialogsTest::choosersNameTheirAct_data() {
  QTest::addColumn<QStringList>("commands");  // buttons clicked or actions run, in turn
  QTest::addColumn<QString>("title");         // of the last chooser
  QTest::addColumn<QString>("accept");
  QTest::newRow("Encrypt Files") << QStringList{"btnEncrypt"} << "Encrypt Files"
                                 << "Encrypt";
  QTest::newRow("Decrypt Files") << QStringList{"btnDecryptFiles"} << "Decrypt Files"
                                 << "Decrypt";
  QTest::newRow("Secure Delete Files from the menu")
      << QStringList{"MenuSecureDeleteFile"} << "Secure Delete"
      << "Delete";
  // Two commands on the same window: the second chooser must not keep the "Encrypt" caption that
  // the first one set.
  QTest::newRow("Open after Encrypt Files says Open again")
      << QStringList{"btnEncrypt", "btnOpenEditor"} << "Open"
      << "Open";
  QTest::newRow("Save As") << QStringList{"MenuSaveAs"} << "Save As"
                           << "Save";
  // The document has no file yet, so Save has to ask for a name and shows the Save As chooser.
  QTest::newRow("Save of a new document") << QStringList{"btnSaveEditor"} << "Save As"
                                          << "Save";
}

// Each command's chooser, as the window sets it up and as the program shows
// it: a title that names the command, and an accept button that names the
// act the choice leads to.
void QtDialogsTest::choosersNameTheirAct() {
  QFETCH(QStringList, commands);
  QFETCH(QString, title);
  QFETCH(QString, accept);
  // The test has two stages. The window first runs its commands against scripted dialogs, which
  // record the settings of each chooser; the last settings are then given to the real QtDialogs,
  // and the title and button are read from what it shows.
  testing::Window w;
  w.TypePassword("pw");
  w.TypeText("text");
  for (const QString& command : commands) {
    // One answer of each kind is queued for every command, so whichever dialog it opens finds one
    // waiting. The choosers get no choice, so no file is picked.
    w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
    w.dialogs().openChoices.push_back(std::nullopt);
    w.dialogs().saveChoices.push_back(std::nullopt);
    // A name in the table is either a button's object name or, when no button has it, an action's.
    if (auto* button = w->findChild<QPushButton*>(command)) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      w->Action(command.toStdString())->trigger();
    }
  }
  const auto& shown = w.dialogs().shown;
  // The last dialog shown has to be a chooser; a question in that place would have no settings
  // worth reading.
  QVERIFY(!shown.empty() && (shown.back().kind == "open" || shown.back().kind == "save"));
  FileDialogSettings settings = shown.back().dialog;
  QString shownTitle;
  QString shownAccept;
  OnModal([&](QWidget* modal) {
    shownTitle = modal->windowTitle();
    shownAccept = AcceptCaption(modal);
    // Closing the chooser without a choice ends the blocking call below, which must then return
    // false.
    qobject_cast<QDialog*>(modal)->reject();
  });
  QtDialogs dialogs(&parent_);
  if (shown.back().kind == "open") {
    QVERIFY(!dialogs.ExecuteOpen(settings));
  } else {
    QVERIFY(!dialogs.ExecuteSave(settings));
  }
  QCOMPARE(shownTitle, title);
  QCOMPARE(shownAccept, accept);
}

void QtDialogsTest::choosersFollowTheWindowsPalette_data() {
  QTest::addColumn<QString>("chooser");
  QTest::newRow("open") << "open";
  QTest::newRow("save") << "save";
  QTest::newRow("folder") << "folder";
}

// A dark theme set on the window reaches its choosers, their lists included,
// although a dialog is a window of its own.
void QtDialogsTest::choosersFollowTheWindowsPalette() {
  QFETCH(QString, chooser);
  // Qt's usual light colours would not match these, so a chooser that ignored the window's palette
  // fails the comparison.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
  dark.setColor(QPalette::Text, Qt::white);
  QWidget window;
  window.setPalette(dark);
  QColor shownWindow;
  QColor shownList;
  // The colours are copied while the chooser is open, since its widgets may be gone once the call
  // returns.
  OnModal([&](QWidget* modal) {
    shownWindow = modal->palette().color(QPalette::Window);
    shownList = modal->findChild<QAbstractItemView*>()->palette().color(QPalette::Base);
    qobject_cast<QDialog*>(modal)->reject();
  });
  QtDialogs dialogs(&window);
  FileDialogSettings settings;
  // The results are not needed: every chooser is rejected as soon as its colours have been read.
  if (chooser == "open") dialogs.ExecuteOpen(settings);
  if (chooser == "save") dialogs.ExecuteSave(settings);
  if (chooser == "folder") dialogs.ChooseFolder("Encrypt Folder");
  QCOMPARE(shownWindow, dark.color(QPalette::Window));
  QCOMPARE(shownList, dark.color(QPalette::Base));
}

// The choosers pick what a command acts on. The list's context menu of Qt's
// chooser would delete or rename a file at once, outside the command (and
// from the Secure Delete chooser, not securely): it offers neither.
void QtDialogsTest::choosersDeleteNothing() {
  QTemporaryDir dir;
  const QString file = dir.filePath("secret.txt");
  testing::WriteAll(file.toStdString(), "bytes");
  QtDialogs dialogs(&parent_);
  FileDialogSettings settings;
  settings.InitialDir = dir.path().toStdString();
  bool looked = false;
  bool offered = false;
  OnModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    // Rejects the chooser however the lambda ends. A failed QTRY_VERIFY returns early, and without
    // this guard ExecuteOpen would then wait for ever.
    const auto closed = qScopeGuard([chooser] { chooser->reject(); });
    // The file's row, once the folder has been read.
    auto* list = chooser->findChild<QAbstractItemView*>("listView");
    // Qt's file model reads a folder in the background, so the row appears some time after the
    // chooser does. One row is right because the folder holds just the one file.
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) == 1);
    // The timer must be running before the menu is asked for: the menu keeps control inside the
    // signal until it closes, and only events such as this tick get through.
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      // Proves that a menu really came up; without it the test would pass when none had opened and
      // nothing was examined.
      looked = true;
      for (const char* name : {"qt_delete_action", "qt_rename_action"}) {
        // The chooser owns both actions and they can be found whether or not they may be used, so
        // being enabled is what counts. One enabled action is enough to set the flag.
        offered |= chooser->findChild<QAction*>(name)->isEnabled();
      }
      menu->close();
    });
    look.start();
    // The centre of the file's row, so that the menu is the one for the file and not for the empty
    // part of the list.
    const QRect item = list->visualRect(list->model()->index(0, 0, list->rootIndex()));
    emit list->customContextMenuRequested(item.center());
  });
  QVERIFY(!dialogs.ExecuteOpen(settings));
  QVERIFY(looked);
  QVERIFY(!offered);
  QVERIFY(QFile::exists(file));
}

void QtDialogsTest::passwordDialogAnswers_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("answered");
  QTest::newRow("Enter gives the password") << int(Qt::Key_Return) << true;
  QTest::newRow("Escape gives nothing") << int(Qt::Key_Escape) << false;
}

void QtDialogsTest::passwordDialogAnswers() {
  QFETCH(int, key);
  QFETCH(bool, answered);
  QtDialogs dialogs(&parent_);
  OnModal([key](QWidget* modal) {
    auto* field = modal->findChild<QLineEdit*>("pwAgain");
    QVERIFY(field != nullptr);
    // A dialog can be visible before its field has the focus, so the test waits before it types.
    QTRY_VERIFY(field->hasFocus());
    // The spaces at both ends and in the middle are part of the password and must come back
    // untrimmed.
    QTest::keyClicks(field, " se cret ");
    QTest::keyClick(field, Qt::Key(key));
  });
  const std::optional<std::string> typed =
      dialogs.AskPassword("Confirm password", "Type the password again:");
  QCOMPARE(typed.has_value(), answered);
  // An empty optional must not be dereferenced, so the text is compared only in the row that
  // expects an answer.
  if (answered) QCOMPARE(QString::fromStdString(*typed), QString(" se cret "));
}

// The rows hold the exact wording and times, so a change to the estimate or to its phrasing has to
// be carried over here.
void QtDialogsTest::newPasswordStrengthAsTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("words");
  QTest::addColumn<bool>("warned");
  QTest::newRow("nothing yet") << ""
                               << "" << false;
  QTest::newRow("a common password") << "password"
                                     << "Weak: could be guessed in less than a second" << true;
  QTest::newRow("letters for digits") << "Tr0ub4dor&3"
                                      << "Weak: could be guessed in about 1 day" << true;
  QTest::newRow("four words") << "correct horse battery staple"
                              << "Strong: could be guessed in about 47,000 years" << false;
}

// The bar and its words follow each keystroke; the warning shows only while
// what is typed is weak.
void QtDialogsTest::newPasswordStrengthAsTyped() {
  QFETCH(QString, typed);
  QFETCH(QString, words);
  QFETCH(bool, warned);
  TPasswordDialog dialog(&parent_, "Confirm password",
                         "Type the password again:", TPasswordDialog::Kind::NewPassword);
  // A child widget counts as visible only when its window is shown, so the checks on the warning
  // need this.
  dialog.show();
  // A weak password goes in first, for two reasons: its bar value is the measure for the strong
  // row, and the text typed next must replace its words and warning. In the empty row, clearing
  // the field must bring the bar back to 0.
  QTest::keyClicks(dialog.pwAgain, "password");
  const int weakBar = dialog.strengthBar->value();
  dialog.pwAgain->clear();
  QTest::keyClicks(dialog.pwAgain, typed);
  QCOMPARE(dialog.lblStrength->text(), words);
  QCOMPARE(dialog.lblWeak->isVisible(), warned);
  if (warned) QVERIFY(dialog.lblWeak->text().contains("OK still uses it"));
  if (typed.isEmpty()) QCOMPARE(dialog.strengthBar->value(), 0);
  // Strong has to stand well clear of weak: had "password" given 10, the four words would need at
  // least 41.
  if (words.startsWith("Strong")) QVERIFY(dialog.strengthBar->value() > weakBar + 30);
}

// A weak password is warned about, and Enter still takes it.
void QtDialogsTest::weakPasswordIsWarnedButTaken() {
  QtDialogs dialogs(&parent_);
  bool warned = false;
  OnModal([&](QWidget* modal) {
    auto* field = modal->findChild<QLineEdit*>("pwAgain");
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, "qwerty123");
    // Read before Enter, which closes the dialog.
    warned = modal->findChild<QLabel*>("lblWeak")->isVisible();
    QTest::keyClick(field, Qt::Key_Return);
  });
  const std::optional<ConfirmedAnswer> answer =
      dialogs.ConfirmPassword("Confirm password", "Type the password again:", nullptr);
  QVERIFY(warned);
  QVERIFY(answer.has_value());
  QCOMPARE(answer->password, std::string("qwerty123"));
  QVERIFY(!answer->generated);
}

void QtDialogsTest::generatedPasswordIsShownAndCopied_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("pattern");
  // Exactly 20 letters and digits, with no other signs.
  QTest::newRow("characters") << "btnGenerateCharacters"
                              << "^[A-Za-z0-9]{20}$";
  // Six lowercase words of 3 to 8 letters joined by hyphens: one word, then five times a hyphen
  // and a word.
  QTest::newRow("words") << "btnGenerateWords"
                         << "^[a-z]{3,8}(-[a-z]{3,8}){5}$";
}

// The generated password is in the field, shown, strong and on the
// clipboard marked as secret; typing over it makes it a typed one again.
void QtDialogsTest::generatedPasswordIsShownAndCopied() {
  QFETCH(QString, button);
  QFETCH(QString, pattern);
  // Only the words row needs the system's word list; without one it is skipped, while the
  // characters row still runs.
  if (button == "btnGenerateWords" && quillbox::containers::LoadWordList().empty()) {
    QSKIP("no word list at /usr/share/dict/words (wamerican)");
  }
  TPasswordDialog dialog(&parent_, "Confirm password",
                         "Type the password again:", TPasswordDialog::Kind::NewPassword);
  dialog.show();
  // Text is already in the field, so a generator that added to it instead of replacing it would
  // fail the pattern.
  QTest::keyClicks(dialog.pwAgain, "typed");
  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  const QString generated = dialog.pwAgain->text();
  QVERIFY2(QRegularExpression(pattern).match(generated).hasMatch(), qPrintable(generated));
  QVERIFY(dialog.Generated());
  QCOMPARE(dialog.pwAgain->echoMode(), QLineEdit::Normal);
  QVERIFY(dialog.lblGenerated->isVisible());
  QVERIFY(dialog.lblStrength->text().startsWith("Strong: "));
  QVERIFY(!dialog.lblWeak->isVisible());
  // The clipboard owns this object, and the pointer holds only until the contents change. The
  // second click below copies again, so `copied` must not be used after it.
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  QCOMPARE(copied->text(), generated);
  QVERIFY(IsMarkedSecret(copied));
  // Cleared after 30 seconds, although Clear Clipboard After says Never.
  const auto* timer = qApp->findChild<QTimer*>("ClipboardClearTimer");
  // The timer is looked up under the application, not the dialog, so the clearing does not depend
  // on the dialog staying open.
  QVERIFY(timer != nullptr && timer->isActive());
  QCOMPARE(timer->interval(), 30000);

  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  QVERIFY(dialog.pwAgain->text() != generated);
  // One changed character is enough: what remains is no longer the generated password, so both the
  // flag and its label go.
  QTest::keyClick(dialog.pwAgain, Qt::Key_Backspace);
  QVERIFY(!dialog.Generated());
  QVERIFY(!dialog.lblGenerated->isVisible());
  // Leaves no password on the clipboard for the tests that follow.
  ClearSecretClipboard();
}

// Choosing a generated password puts it in the window's field, and the files
// are encrypted with it; neither the password nor its strength is logged.
void QtDialogsTest::generatedPasswordReplacesTheTypedOne() {
  testing::Window w;
  const std::string file = w.Path("notes.txt");
  testing::WriteAll(file, QByteArray("a line of notes\n").repeated(20));
  w.TypePassword("weak");
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{file}, {}});
  const std::string generated = "Xq7vR2mK9pLw4tZb8nYc";
  // The scripted password dialog takes its answer from two queues, the password and whether it was
  // generated, so both are filled for the one question.
  w.dialogs().passwordAnswers.push_back(generated);
  w.dialogs().generatedAnswers.push_back(true);
  QTest::mouseClick(w[testing::btnEncrypt], Qt::LeftButton);

  QCOMPARE(w[testing::pwEdit]->text(), testing::Q(generated));
  // Encrypting has removed the original, so reading it back further down shows that decryption
  // restored it.
  QVERIFY(!testing::Exists(file));
  const QString log = w.LogMessages().join("\n");
  QVERIFY(log.contains("A generated password replaces the one typed"));
  QVERIFY(log.contains("1 encrypted"));
  QVERIFY(!log.contains(testing::Q(generated)));
  QVERIFY(!log.contains("Strong") && !log.contains("guessed"));

  // The generated password is confirmed: decrypting asks nothing more, and
  // it opens the container.
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{w.Path("notes.gkg.sec")}, {}});
  w[testing::MenuDecryptFile]->trigger();
  QCOMPARE(testing::ReadAll(file), QByteArray("a line of notes\n").repeated(20));
  // The one password question is the one asked while encrypting; decrypting added none.
  QCOMPARE(w.dialogs().Of("password").size(), 1u);
}

void QtDialogsTest::lineNumberDialog_data() {
  QTest::addColumn<QString>("typed");  // over the proposed number
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("answer");  // 0: nothing
  QTest::newRow("a number in range") << "7" << int(Qt::Key_Return) << 7;
  // The second 9 would make 99, above the limit of 12, so the box refuses that key and keeps 9.
  QTest::newRow("beyond the last line is not taken") << "99" << int(Qt::Key_Return) << 9;
  // 0 is below the minimum of 1, so Enter leaves the dialog open. The Escape that follows closes
  // it without a number, which the table writes as 0.
  QTest::newRow("0 is not taken: Enter does nothing") << "0" << int(Qt::Key_Return) << 0;
  QTest::newRow("Escape gives nothing") << "7" << int(Qt::Key_Escape) << 0;
}

// The dialog holds to the range of lines, 1 to 12 here, whatever is typed.
void QtDialogsTest::lineNumberDialog() {
  QFETCH(QString, typed);
  QFETCH(int, key);
  QFETCH(int, answer);
  QtDialogs dialogs(&parent_);
  OnModal([&](QWidget* modal) {
    auto* box = modal->findChild<QSpinBox*>();
    QVERIFY(box != nullptr);
    QCOMPARE(box->minimum(), 1);
    QCOMPARE(box->maximum(), 12);
    QCOMPARE(box->value(), 3);
    QTRY_VERIFY(box->hasFocus());
    // Selects the proposed 3, so that the typed digits replace it; otherwise a 7 would be added to
    // the 3 instead of standing alone.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key(key));
    // A number the dialog does not take leaves it open; Escape then closes it.
    if (modal->isVisible()) QTest::keyClick(box, Qt::Key_Escape);
  });
  const std::optional<int> line = dialogs.AskLineNumber(3, 12);
  // 0 can stand for no answer because line numbers start at 1.
  QCOMPARE(line.value_or(0), answer);
}

// Supplies main(), which creates the application and runs the tests. The moc output is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
