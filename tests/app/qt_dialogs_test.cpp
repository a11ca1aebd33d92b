// The boxes and dialogs the program really shows (QtDialogs), driven by the
// keyboard: which answer Enter and Escape give, and the password dialog with
// its strength bar and generator.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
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
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start();
}

void Press(int key) {
  OnModal([key](QWidget* modal) { QTest::keyClick(modal, Qt::Key(key)); });
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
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

 private:
  QWidget parent_;
};

void QtDialogsTest::yesNoQuestionsDefaultToNo_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("answer");
  QTest::newRow("Enter answers No") << int(Qt::Key_Return) << false;
  QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << false;
  QTest::newRow("the Yes button answers Yes") << 0 << true;
}

void QtDialogsTest::yesNoQuestionsDefaultToNo() {
  QFETCH(int, key);
  QFETCH(bool, answer);
  QtDialogs dialogs(&parent_);
  bool titled = false;
  OnModal([&](QWidget* modal) {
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

void QtDialogsTest::passwordDialog() {
  const QString title = "Confirm password";
  TPasswordDialog dialog(&parent_, title, "Type the password again:");
  QCOMPARE(dialog.windowTitle(), title);
  // Room for the whole title beside the frame's own buttons.
  QVERIFY(dialog.minimumWidth() >= dialog.fontMetrics().horizontalAdvance(title) + 100);
  QCOMPARE(dialog.pwAgain->echoMode(), QLineEdit::Password);
  QCOMPARE(dialog.pwAgain->placeholderText(), QString("Password"));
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
    chooser->setDirectory(dir.path());
    auto* field = chooser->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(field != nullptr);
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    stayedOpen = chooser->isVisible();
    QTest::keyClicks(field, "chosen");
    QTest::keyClick(field, Qt::Key_Return);
  });
  const std::optional<std::string> folder = dialogs.ChooseFolder("Encrypt Folder");
  QVERIFY(stayedOpen);
  QVERIFY(folder.has_value());
  QCOMPARE(QString::fromStdString(*folder), dir.filePath("chosen"));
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
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, " se cret ");
    QTest::keyClick(field, Qt::Key(key));
  });
  const std::optional<std::string> typed =
      dialogs.AskPassword("Confirm password", "Type the password again:");
  QCOMPARE(typed.has_value(), answered);
  if (answered) QCOMPARE(QString::fromStdString(*typed), QString(" se cret "));
}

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
  dialog.show();
  QTest::keyClicks(dialog.pwAgain, "password");
  const int weakBar = dialog.strengthBar->value();
  dialog.pwAgain->clear();
  QTest::keyClicks(dialog.pwAgain, typed);
  QCOMPARE(dialog.lblStrength->text(), words);
  QCOMPARE(dialog.lblWeak->isVisible(), warned);
  if (warned) QVERIFY(dialog.lblWeak->text().contains("OK still uses it"));
  if (typed.isEmpty()) QCOMPARE(dialog.strengthBar->value(), 0);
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
  QTest::newRow("characters") << "btnGenerateCharacters"
                              << "^[A-Za-z0-9]{20}$";
  QTest::newRow("words") << "btnGenerateWords"
                         << "^[a-z]{3,8}(-[a-z]{3,8}){5}$";
}

// The generated password is in the field, shown, strong and on the
// clipboard marked as secret; typing over it makes it a typed one again.
void QtDialogsTest::generatedPasswordIsShownAndCopied() {
  QFETCH(QString, button);
  QFETCH(QString, pattern);
  if (button == "btnGenerateWords" && quillbox::containers::LoadWordList().empty()) {
    QSKIP("no word list at /usr/share/dict/words (wamerican)");
  }
  TPasswordDialog dialog(&parent_, "Confirm password",
                         "Type the password again:", TPasswordDialog::Kind::NewPassword);
  dialog.show();
  QTest::keyClicks(dialog.pwAgain, "typed");
  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  const QString generated = dialog.pwAgain->text();
  QVERIFY2(QRegularExpression(pattern).match(generated).hasMatch(), qPrintable(generated));
  QVERIFY(dialog.Generated());
  QCOMPARE(dialog.pwAgain->echoMode(), QLineEdit::Normal);
  QVERIFY(dialog.lblGenerated->isVisible());
  QVERIFY(dialog.lblStrength->text().startsWith("Strong: "));
  QVERIFY(!dialog.lblWeak->isVisible());
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  QCOMPARE(copied->text(), generated);
  QVERIFY(IsMarkedSecret(copied));
  // Cleared after 30 seconds, although Clear Clipboard After says Never.
  const auto* timer = qApp->findChild<QTimer*>("ClipboardClearTimer");
  QVERIFY(timer != nullptr && timer->isActive());
  QCOMPARE(timer->interval(), 30000);

  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  QVERIFY(dialog.pwAgain->text() != generated);
  QTest::keyClick(dialog.pwAgain, Qt::Key_Backspace);
  QVERIFY(!dialog.Generated());
  QVERIFY(!dialog.lblGenerated->isVisible());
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
  w.dialogs().passwordAnswers.push_back(generated);
  w.dialogs().generatedAnswers.push_back(true);
  QTest::mouseClick(w[testing::btnEncrypt], Qt::LeftButton);

  QCOMPARE(w[testing::pwEdit]->text(), testing::Q(generated));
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
  QCOMPARE(w.dialogs().Of("password").size(), 1u);
}

void QtDialogsTest::lineNumberDialog_data() {
  QTest::addColumn<QString>("typed");  // over the proposed number
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("answer");  // 0: nothing
  QTest::newRow("a number in range") << "7" << int(Qt::Key_Return) << 7;
  QTest::newRow("beyond the last line is not taken") << "99" << int(Qt::Key_Return) << 9;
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
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key(key));
    // A number the dialog does not take leaves it open; Escape then closes it.
    if (modal->isVisible()) QTest::keyClick(box, Qt::Key_Escape);
  });
  const std::optional<int> line = dialogs.AskLineNumber(3, 12);
  QCOMPARE(line.value_or(0), answer);
}

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
