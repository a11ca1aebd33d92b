// The file manager's dialog: files named, the password typed (twice to
// encrypt), Enter, and the window's own batch run with the dialog's password
// while the main window stays hidden; a mismatch retyped in place; Cancel
// touching nothing; a file container named at start decrypted; the strength
// words with hidden names.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/batch/batch_dialog.h"
#include "app/dialogs/password_dialog.h"
#include "app/dialogs/strength_meter.h"
#include "app/start_arguments.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

namespace {

constexpr const char* kPassword = "correct horse battery staple";
// Long enough for a decryption to verify it as text.
const QByteArray kContent =
    QByteArray("Plain words, soon encrypted and read again.\n").repeated(60);

// The window as a file manager's start leaves it: made, never shown.
struct HiddenWindow : Window {
  HiddenWindow() { form().hide(); }
};

void Type(QLineEdit* field, const QString& text) {
  field->setFocus();
  QTest::keyClicks(field, text);
}

// `password` typed in the dialog's field, and again in the second where it
// has one (to encrypt).
void TypePassword(TBatchDialog& dialog, const QString& password = kPassword) {
  Type(dialog.pwFirst, password);
  if (dialog.pwSecond != nullptr) Type(dialog.pwSecond, password);
}

QStringList FilesIn(const std::string& folder) {
  return QDir(Q(folder)).entryList(QDir::Files, QDir::Name);
}

// The widget Tab leads to from `from`, as the dialog's focus chain has it.
QWidget* NextByTab(QWidget* from, QWidget* scope) {
  QWidget* next = from->nextInFocusChain();
  while (next != from && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(scope))) {
    next = next->nextInFocusChain();
  }
  return next;
}

}  // namespace

class BatchDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformWarnings(); }
  void encryptsAfterThePasswordTwiceAndEnter();
  void aMismatchIsRetypedInPlace();
  void cancelLeavesTheFilesAsTheyWere();
  void terminationEndsTheRunAndTheDialog();
  void decryptsAFileContainerNamedAtStart();
  void hiddenNamesGetTheirOwnStrengthWords();
  void describesTheItemsItWasGiven();
};

void BatchDialogTest::encryptsAfterThePasswordTwiceAndEnter() {
  HiddenWindow w;
  const std::vector<std::string> files = {w.Path("a.txt"), w.Path("b.txt")};
  for (const auto& f : files) WriteAll(f, kContent);
  TBatchDialog dialog(w->Batch(), files, true);
  dialog.show();

  QCOMPARE(dialog.lblFiles->text(), "a.txt\nb.txt\nin " + Q(w.Path("")));
  QCOMPARE(dialog.focusWidget(), dialog.pwFirst);
  QCOMPARE(NextByTab(dialog.pwFirst, &dialog), dialog.pwSecond);
  Type(dialog.pwFirst, kPassword);
  QVERIFY(dialog.strength->lblStrength->text().startsWith("Strong: "));
  // Enter after the first password leads on to the second, starting nothing.
  QTest::keyClick(dialog.pwFirst, Qt::Key_Return);
  QCOMPARE(dialog.focusWidget(), dialog.pwSecond);
  QVERIFY(!dialog.Finished());
  Type(dialog.pwSecond, kPassword);
  QTest::keyClick(dialog.pwSecond, Qt::Key_Return);

  QVERIFY(dialog.Finished());
  QCOMPARE(FilesIn(w.Path("")), QStringList({"a.gkg.sec", "b.gkg.sec"}));
  // The result in the dialog, in the window's words; the log a click away.
  QCOMPARE(dialog.lblResult->text(), QString("2 encrypted"));
  QCOMPARE(w.LogMessages().last(), QString("2 encrypted"));
  QVERIFY(dialog.btnShowLog->isVisible());
  QCOMPARE(dialog.btnCancel->text(), QString("Close"));
  // Nothing was asked of the user besides the dialog, the window's password
  // field was never used, and the window is still hidden.
  QVERIFY(w.dialogs().shown.empty());
  QVERIFY(w[pwEdit]->text().isEmpty());
  QVERIFY(!w->isVisible());
  QVERIFY(dialog.pwFirst->text().isEmpty() && dialog.pwSecond->text().isEmpty());

  bool logShown = false;
  dialog.ShowLog = [&] { logShown = true; };
  QTest::mouseClick(dialog.btnShowLog, Qt::LeftButton);
  QVERIFY(logShown);

  // The password typed in the dialog opens what it encrypted.
  TBatchDialog decrypt(w->Batch(), {w.Path("a.gkg.sec")}, false);
  decrypt.show();
  Type(decrypt.pwFirst, kPassword);
  QTest::keyClick(decrypt.pwFirst, Qt::Key_Return);
  QCOMPARE(decrypt.lblResult->text(), QString("1 decrypted"));
  QCOMPARE(ReadAll(w.Path("a.txt")), kContent);
}

void BatchDialogTest::aMismatchIsRetypedInPlace() {
  HiddenWindow w;
  const std::string file = w.Path("plan.txt");
  WriteAll(file, kContent);
  TBatchDialog dialog(w->Batch(), {file}, true);
  dialog.show();
  Type(dialog.pwFirst, kPassword);
  Type(dialog.pwSecond, "correct horse battery stapel");
  QTest::keyClick(dialog.pwSecond, Qt::Key_Return);

  QVERIFY(!dialog.Finished());
  QVERIFY(dialog.lblMessage->isVisible());
  QVERIFY(dialog.lblMessage->text().startsWith("The two passwords differ."));
  QCOMPARE(dialog.pwFirst->text(), QString(kPassword));
  QVERIFY(dialog.pwSecond->text().isEmpty());
  QCOMPARE(dialog.focusWidget(), dialog.pwSecond);
  QCOMPARE(ReadAll(file), kContent);
  QVERIFY(w.dialogs().shown.empty());

  // Retyping clears the message; Enter then runs.
  Type(dialog.pwSecond, kPassword);
  QVERIFY(!dialog.lblMessage->isVisible());
  QTest::keyClick(dialog.pwSecond, Qt::Key_Return);
  QCOMPARE(dialog.lblResult->text(), QString("1 encrypted"));
  QVERIFY(!Exists(file));

  // A blank password starts nothing either.
  const std::string other = w.Path("other.txt");
  WriteAll(other, kContent);
  TBatchDialog blank(w->Batch(), {other}, true);
  blank.show();
  TypePassword(blank, "   ");
  QTest::keyClick(blank.pwSecond, Qt::Key_Return);
  QCOMPARE(blank.lblMessage->text(), QString("Please enter a password"));
  QCOMPARE(ReadAll(other), kContent);
}

void BatchDialogTest::cancelLeavesTheFilesAsTheyWere() {
  HiddenWindow w;
  const std::string file = w.Path("keep.txt");
  WriteAll(file, kContent);
  TBatchDialog dialog(w->Batch(), {file}, true);
  dialog.show();
  TypePassword(dialog);
  QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);

  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(FilesIn(w.Path("")), QStringList({"keep.txt"}));
  QCOMPARE(ReadAll(file), kContent);
  QVERIFY(w.LogMessages().isEmpty());
}

// A termination signal while files are encrypted: the file in hand is
// finished, the rest left as they were, and the dialog closes (which ends
// the program) instead of staying as Cancel leaves it.
void BatchDialogTest::terminationEndsTheRunAndTheDialog() {
  HiddenWindow w;
  const std::vector<std::string> files = {w.Path("a.txt"), w.Path("b.txt"), w.Path("c.txt")};
  for (const auto& f : files) WriteAll(f, kContent);
  TBatchDialog dialog(w->Batch(), files, true);
  dialog.show();
  TypePassword(dialog);
  w.WhenLogged("Encrypting a.gkg.sec", [&] { dialog.EndForTermination(); });
  QTest::keyClick(dialog.pwSecond, Qt::Key_Return);

  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(FilesIn(w.Path("")), QStringList({"a.gkg.sec", "b.txt", "c.txt"}));
  QCOMPARE(ReadAll(w.Path("b.txt")), kContent);
  QVERIFY(dialog.pwFirst->text().isEmpty() && dialog.pwSecond->text().isEmpty());

  // Before a run it closes at once, touching nothing.
  TBatchDialog waiting(w->Batch(), {w.Path("b.txt")}, true);
  waiting.show();
  waiting.EndForTermination();
  QVERIFY(!waiting.isVisible());
  QCOMPARE(ReadAll(w.Path("b.txt")), kContent);
}

// `quillbox report.gkg.sec`: a file container, not a document, is offered
// for decryption; a document, a text file, a plain file under a
// container's name and a missing file go to the editor as before.
void BatchDialogTest::decryptsAFileContainerNamedAtStart() {
  HiddenWindow w;
  const std::string report = w.Path("report.txt");
  WriteAll(report, kContent);
  {
    TBatchDialog encrypt(w->Batch(), {report}, true);
    encrypt.show();
    TypePassword(encrypt);
    QTest::keyClick(encrypt.pwSecond, Qt::Key_Return);
  }
  const std::string container = w.Path("report.gkg.sec");
  QVERIFY(Exists(container));
  WriteAll(w.Path("notes.gkg.sec"), kContent);
  WriteAll(w.Path("diary.sec"), QByteArray(300, 'x'));
  QVERIFY(IsFileContainerAtStart(container));
  for (const char* name : {"notes.gkg.sec", "diary.sec", "report.txt", "missing.gkg.sec"}) {
    QVERIFY2(!IsFileContainerAtStart(w.Path(name)), name);
  }

  TBatchDialog dialog(w->Batch(), {container}, false);
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QString("Decrypt Files"));
  QCOMPARE(dialog.pwSecond, nullptr);
  QCOMPARE(dialog.btnStart->text(), QString("&Decrypt"));
  Type(dialog.pwFirst, kPassword);
  QTest::keyClick(dialog.pwFirst, Qt::Key_Return);
  QCOMPARE(dialog.lblResult->text(), QString("1 decrypted"));
  QCOMPARE(ReadAll(report), kContent);
  QVERIFY(!Exists(container));
  QVERIFY(!w->isVisible());

  // A hidden name too: the dialog restores the name it hides, whatever the
  // window's option says.
  {
    TBatchDialog encrypt(w->Batch(), {report}, true);
    encrypt.show();
    encrypt.chkEncryptFileNames->click();
    TypePassword(encrypt);
    QTest::keyClick(encrypt.pwSecond, Qt::Key_Return);
  }
  const QStringList hidden = FilesIn(w.Path("")).filter("{");
  QCOMPARE(hidden.size(), 1);
  const std::string guid = w.Path(hidden[0]);
  QVERIFY(IsFileContainerAtStart(guid));
  QVERIFY(!w->EncryptFileNames());
  TBatchDialog named(w->Batch(), {guid}, false);
  named.show();
  Type(named.pwFirst, kPassword);
  QTest::keyClick(named.pwFirst, Qt::Key_Return);
  QCOMPARE(named.lblResult->text(), QString("1 decrypted"));
  QCOMPARE(ReadAll(report), kContent);
}

// The name block is tested about a thousand times faster than the
// container: with hidden names on, both dialogs say how soon the names fall.
void BatchDialogTest::hiddenNamesGetTheirOwnStrengthWords() {
  HiddenWindow w;
  const std::string file = w.Path("plan.txt");
  WriteAll(file, kContent);
  TBatchDialog dialog(w->Batch(), {file}, true);
  dialog.show();
  Type(dialog.pwFirst, kPassword);
  QLabel* names = dialog.strength->lblHiddenNames;
  QVERIFY(!names->isVisible());
  QVERIFY(!dialog.lblNamesWarning->isVisible());
  dialog.chkEncryptFileNames->click();
  QVERIFY(names->isVisible());
  const QString namesLine =
      "Hidden file names could be guessed in about 47 years (their block is tested about 1,000 "
      "times faster)";
  QCOMPARE(names->text(), namesLine);
  QVERIFY(dialog.lblNamesWarning->text().startsWith(
      "Note: File names will have no indication of their contents"));
  QVERIFY(dialog.lblNamesWarning->isVisible());
  Type(dialog.pwSecond, kPassword);
  QTest::keyClick(dialog.pwSecond, Qt::Key_Return);
  QCOMPARE(dialog.lblResult->text(), QString("1 encrypted"));
  const QStringList written = FilesIn(w.Path(""));
  QCOMPARE(written.size(), 1);
  QVERIFY2(written[0].startsWith('{') && written[0].endsWith('}'), qPrintable(written[0]));

  // The window's own confirmation follows the window's option.
  TPasswordDialog confirm(&w.form(), "Confirm password",
                          "Type the password again:", TPasswordDialog::Kind::NewPassword);
  QTest::keyClicks(confirm.pwAgain, kPassword);
  QVERIFY(!confirm.strengthMeter->lblHiddenNames->isVisibleTo(&confirm));
  w[mnuEncryptFileNames]->trigger();
  QVERIFY(confirm.strengthMeter->lblHiddenNames->isVisibleTo(&confirm));
  QCOMPARE(confirm.strengthMeter->lblHiddenNames->text(), namesLine);
}

void BatchDialogTest::describesTheItemsItWasGiven() {
  HiddenWindow w;
  const QString dir = Q(w.Path(""));
  QDir(dir).mkdir("sub");
  const struct {
    std::vector<std::string> paths;
    QString text;
  } cases[] = {
      {{w.Path("a.txt")}, "a.txt\nin " + dir},
      {{w.Path("a.txt"), w.Path("sub/b.txt")}, dir + "/a.txt\n" + dir + "/sub/b.txt"},
      {{w.Path("1"), w.Path("2"), w.Path("3"), w.Path("4")}, "4 files in " + dir},
      {{w.Path("1"), w.Path("2"), w.Path("3"), w.Path("sub/")}, "4 items in " + dir},
      {{w.Path("1"), w.Path("2"), w.Path("3"), w.Path("sub/4")}, "4 files in several folders"},
  };
  for (const auto& c : cases) QCOMPARE(Q(DescribeItems(c.paths)), c.text);
  // A relative path is shown as the absolute one it stands for.
  QCOMPARE(Q(DescribeItems({"x.txt"})), "x.txt\nin " + QDir::currentPath());
}

QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
