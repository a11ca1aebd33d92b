// The batch commands driven through the window: encrypt, decrypt and secure
// delete over chosen files, the "Encrypt File Names" option, and how a run
// holds the window.
#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

namespace {

constexpr const char* kPassword = "correct horse";

void ChooseFiles(Window& w, const std::vector<std::string>& files, const std::string& own = {}) {
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{files, own});
}

// The progress bar's positions as they change, and whether it showed its
// figure at each.
class ProgressRecorder {
 public:
  explicit ProgressRecorder(QProgressBar* bar) {
    QObject::connect(bar, &QProgressBar::valueChanged, &context_, [this, bar](int value) {
      values << value;
      figures << bar->isTextVisible();
    });
  }
  QList<int> values;
  QList<bool> figures;

 private:
  QObject context_;
};

QStringList Starting(const QStringList& lines, const QString& prefix) {
  QStringList found;
  for (const QString& line : lines) {
    if (line.startsWith(prefix)) found << line;
  }
  return found;
}

}  // namespace

class FileCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void encryptThenDecrypt();
  void decryptSummaryCountsWhatWasKept();
  void decryptReferenceContainers();
  void decryptDialogFollowsTheOption_data();
  void decryptDialogFollowsTheOption();
  void optionNotes();
  void secureDelete_data();
  void secureDelete();
  void blankPassword();
  void cancelledDialogs_data();
  void cancelledDialogs();
  void passwordMismatchEncryptsNothing();
  void runHoldsTheWindow_data();
  void runHoldsTheWindow();
  void progressMovesOnceAcrossTheBatch();
  void aLockedFileFailsAloneAndTheRunGoesOn_data();
  void aLockedFileFailsAloneAndTheRunGoesOn();
};

void FileCommandsTest::encryptThenDecrypt() {
  Window w;
  const std::vector<std::string> plain = {w.Path("a.txt"), w.Path("b.pdf"), w.Path("c")};
  // Text long enough for decryption to verify it, so the containers go.
  const QList<QByteArray> contents = {QByteArray("first file\n").repeated(20),
                                      QByteArray(70000, 'b'), QByteArray("third\n").repeated(30)};
  for (int i = 0; i < 3; ++i) WriteAll(plain[i], contents[i]);
  w.TypePassword(kPassword);
  ChooseFiles(w, plain);
  w.ConfirmPassword(kPassword);
  w[ProgressBar1]->hide();
  QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);

  const auto opens = w.dialogs().Of("open");
  QCOMPARE(opens[0].dialog.Filter, std::string("All Files (*.*)|*.*"));
  QVERIFY(opens[0].dialog.Has(ofAllowMultiSelect));
  QCOMPARE(w.dialogs().Of("password").size(), 1u);
  const std::vector<std::string> containers = {w.Path("a.gkg.sec"), w.Path("b.cqs.sec"),
                                               w.Path("c.noext.sec")};
  for (int i = 0; i < 3; ++i) {
    QVERIFY(!Exists(plain[i]));
    QCOMPARE(ReadAll(containers[i]).size(), contents[i].size() + 128);
  }
  QCOMPARE(Starting(w.LogMessages(), "Encrypting "),
           QStringList({"Encrypting a.gkg.sec [a.txt]", "Encrypting b.cqs.sec [b.pdf]",
                        "Encrypting c.noext.sec [c]"}));
  QCOMPARE(w.LogMessages().last(), QString("3 encrypted"));
  QCOMPARE(w.Status(), w.LogMessages().last());
  QVERIFY(!w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]));

  ChooseFiles(w, containers);
  w[MenuDecryptFile]->trigger();
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(ReadAll(plain[i]), contents[i]);
    QVERIFY(!Exists(containers[i]));
  }
  QCOMPARE(Starting(w.LogMessages(), "Finished Decrypting ").size(), 3);
  QCOMPARE(w.LogMessages().last(), QString("3 decrypted"));
  QCOMPARE(w.dialogs().Of("password").size(), 1u);  // decryption asks nothing more
  QVERIFY(w.dialogs().Of("error").empty());
}

// The summary counts each file by its outcome: a container decrypted under
// another password is kept beside its output, a file that is no container
// is skipped.
void FileCommandsTest::decryptSummaryCountsWhatWasKept() {
  Window w;
  QByteArray text;
  for (int i = 0; i < 200; ++i) text += "line " + QByteArray::number(i) + " of a plain text file\n";
  const std::string mine = w.Path("mine.txt"), theirs = w.Path("theirs.txt");
  WriteAll(mine, text);
  WriteAll(theirs, text);
  for (const auto& [file, password] : {std::pair{mine, "mine"}, std::pair{theirs, "theirs"}}) {
    w.TypePassword(password);
    w.ConfirmPassword(password);
    ChooseFiles(w, {file});
    QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);
  }
  const std::string plain = w.Path("plain.txt");
  WriteAll(plain, "not a container");
  w.TypePassword("mine");
  const std::string theirsContainer = w.Path("theirs.gkg.sec");
  ChooseFiles(w, {w.Path("mine.gkg.sec"), theirsContainer, plain});
  QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);
  QCOMPARE(ReadAll(mine), text);
  QVERIFY(Exists(theirsContainer));
  // Under another password the output looks like random data: nothing is
  // written, and one question asks whether to write it all the same (No).
  QVERIFY(!Exists(theirs));
  QCOMPARE(w.LogMessages().last(), QString("1 decrypted, 1 skipped, 1 not written (random data)"));
  const auto asked = w.dialogs().Of("yesno");
  QCOMPARE(asked.size(), 1u);
  QCOMPARE(asked[0].title, std::string("Decrypt Files"));
  QVERIFY(
      asked[0].text.starts_with("1 file looked like random data, as a wrong password gives, "
                                "and was not written;"));
  QVERIFY(asked[0].text.ends_with("Decrypt it anyway?"));
  QVERIFY(w.dialogs().Of("message").empty());
}

void FileCommandsTest::decryptReferenceContainers() {
  Window w;
  const QStringList names = {"report.cqs.sec", "tiny.gkg.sec", "notes.noext.sec",
                             "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"};
  std::vector<std::string> chosen;
  for (const QString& name : names) {
    chosen.push_back(w.Path(name));
    WriteAll(chosen.back(), ReadAll(Window::Fixture(name)));
  }
  w.TypePassword(kPassword);
  // The hidden name is read back without "Encrypt File Names" ticked.
  QVERIFY(!w->EncryptFileNames());
  ChooseFiles(w, chosen);
  // notes holds random bytes: written only when the question at the end is
  // answered Yes, and then kept unverified beside its container, as tiny.txt is.
  w.dialogs().yesNoAnswers.push_back(true);
  QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("yesno").size(), 1u);
  QVERIFY(w.dialogs().Of("yesno")[0].text.starts_with("1 file looked like random data"));
  const auto told = w.dialogs().Of("message");
  QCOMPARE(told.size(), 1u);
  QCOMPARE(told[0].text,
           std::string("2 decrypted files could not be verified: nothing in them proves the "
                       "password right. Their containers were kept beside them; the Log tab "
                       "says which."));
  QVERIFY(Exists(w.Path("notes.noext.sec")));
  const QStringList restored = {"report.pdf", "tiny.txt", "notes", "archive.tar.gz"};
  for (const QString& name : restored) {
    QCOMPARE(ReadAll(w.Path(name)), ReadAll(Window::Fixture(name + ".expected")));
  }
  QVERIFY(w.dialogs().Of("error").empty());
}

void FileCommandsTest::decryptDialogFollowsTheOption_data() {
  QTest::addColumn<bool>("tick");
  QTest::addColumn<bool>("fromMenu");
  QTest::addColumn<int>("index");
  QTest::newRow("unticked, button") << false << false << 1;
  QTest::newRow("unticked, menu") << false << true << 1;
  QTest::newRow("ticked, button: All Files") << true << false << 2;
  QTest::newRow("ticked, menu: All Files") << true << true << 2;
}

void FileCommandsTest::decryptDialogFollowsTheOption() {
  QFETCH(bool, tick);
  QFETCH(bool, fromMenu);
  QFETCH(int, index);
  Window w;
  w.TypePassword(kPassword);
  if (tick) w[mnuEncryptFileNames]->trigger();
  if (fromMenu) {
    w[MenuDecryptFile]->trigger();
  } else {
    QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);
  }
  // Encryption leaves the index as decryption set it.
  w[MenuEncryptFile]->trigger();
  const auto opens = w.dialogs().Of("open");
  QCOMPARE(opens.size(), 2u);
  QCOMPARE(opens[0].dialog.Filter, std::string("Encrypted Files (*.sec)|*.sec|All Files (*.*)|*"));
  QCOMPARE(opens[0].dialog.FilterIndex, index);
  QCOMPARE(opens[1].dialog.FilterIndex, index);
}

void FileCommandsTest::optionNotes() {
  Window w;
  w[mnuEncryptFileNames]->trigger();
  QVERIFY(w->EncryptFileNames());
  const QStringList notes = {
      "Note: File names will have no indication of their contents, including whether they are "
      "encrypted or not.",
      "Take care not to encrypt files more than once.", QString(55, '-') + " "};
  QCOMPARE(w.LogMessages(), notes);
  QCOMPARE(w.Status(), notes[1]);
  w[mnuEncryptFileNames]->trigger();
  QVERIFY(!w->EncryptFileNames());
  QCOMPARE(w.LogMessages(), notes);
}

void FileCommandsTest::secureDelete_data() {
  QTest::addColumn<int>("files");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("last");
  // The question names the file the dialog reports as its own, here the
  // second, and the folder ("<dir>") the files are in.
  const QString three =
      "Securely delete f1 and 2 other files?\n\nIn <dir>/. They are overwritten and deleted for "
      "good.";
  QTest::newRow("three, Yes") << 3 << true << three << "3 files deleted";
  QTest::newRow("three, No") << 3 << false << three << "secure delete canceled";
  QTest::newRow("one, Yes") << 1 << true
                            << "Securely delete f0?\n\nIn <dir>/. It is overwritten and deleted "
                               "for good."
                            << "1 files deleted";
}

void FileCommandsTest::secureDelete() {
  QFETCH(int, files);
  QFETCH(bool, yes);
  QFETCH(QString, question);
  QFETCH(QString, last);
  Window w;
  std::vector<std::string> chosen;
  for (int i = 0; i < files; ++i) {
    chosen.push_back(w.Path(QString("f%1").arg(i)));
    WriteAll(chosen.back(), QByteArray(1000 + i, 'x'));
  }
  ChooseFiles(w, chosen, chosen[files > 1 ? 1 : 0]);
  w.dialogs().choiceAnswers.push_back(yes ? std::optional<std::size_t>(0) : std::nullopt);
  QTest::mouseClick(w[btnSecureDelete], Qt::LeftButton);  // no password needed

  // Named buttons: Delete, and the box's own Cancel as the default.
  const auto asked = w.dialogs().Of("choose");
  QCOMPARE(asked.size(), 1u);
  QCOMPARE(Q(asked[0].text), QString(question).replace("<dir>", Q(w.Path(""))));
  QCOMPARE(Q(asked[0].title), QString("&Delete"));
  QVERIFY(w.dialogs().Of("yesno").empty());
  QCOMPARE(w.dialogs().Of("open")[0].dialog.Filter, std::string("All Files (*.*)"));
  const QStringList log = w.LogMessages();
  if (yes) {
    // The count of files, then the summary every batch ends with.
    QCOMPARE(log.mid(log.size() - 2), QStringList({last, QString("%1 deleted").arg(files)}));
  } else {
    QCOMPARE(log.last(), last);
  }
  QCOMPARE(Starting(log, "Securely Deleted ").size(), yes ? files : 0);
  for (const std::string& file : chosen) QCOMPARE(Exists(file), !yes);
  QVERIFY(w.dialogs().Of("password").empty());
  // The bar shows only while files are worked on.
  QVERIFY(!w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]));
}

void FileCommandsTest::blankPassword() {
  Window w;
  w.TypePassword("  ");
  QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);
  w[MenuEncryptFile]->trigger();
  QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);
  w[MenuDecryptFile]->trigger();
  QCOMPARE(w.dialogs().Of("message").size(), 4u);
  QVERIFY(w.dialogs().Of("open").empty());
  QTest::mouseClick(w[btnSecureDelete], Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("open").size(), 1u);
  QCOMPARE(w.dialogs().Of("message").size(), 4u);
}

void FileCommandsTest::cancelledDialogs_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("barShown");  // no command shows the bar before its run
  QTest::addColumn<QString>("title");  // each chooser says what it chooses for
  QTest::newRow("encrypt") << "btnEncrypt" << false << "Encrypt Files";
  QTest::newRow("decrypt") << "btnDecryptFiles" << false << "Decrypt Files";
  QTest::newRow("secure delete") << "btnSecureDelete" << false << "Secure Delete";
}

void FileCommandsTest::cancelledDialogs() {
  QFETCH(QString, command);
  QFETCH(bool, barShown);
  QFETCH(QString, title);
  Window w;
  const std::string file = w.Path("kept.txt");
  WriteAll(file, "kept");
  w.TypePassword(kPassword);
  w[ProgressBar1]->hide();
  QTest::mouseClick(w->findChild<QPushButton*>(command), Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("open").size(), 1u);
  QCOMPARE(Q(w.dialogs().Of("open")[0].dialog.Title), title);
  QVERIFY(w.LogMessages().isEmpty());
  QCOMPARE(ReadAll(file), QByteArray("kept"));
  QCOMPARE(w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]), barShown);
  QCOMPARE(w.dialogs().shown.size(), 1u);
}

void FileCommandsTest::passwordMismatchEncryptsNothing() {
  Window w;
  const std::string file = w.Path("kept.txt");
  WriteAll(file, "kept");
  w.TypePassword(kPassword);
  ChooseFiles(w, {file});
  w.ConfirmPassword("correct hose");  // mistyped; the dialog asks again and is cancelled
  QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);
  QCOMPARE(ReadAll(file), QByteArray("kept"));
  const auto asked = w.dialogs().Of("password");
  QCOMPARE(asked.size(), 2u);
  QCOMPARE(asked[1].text, std::string(kPasswordsDiffer));
  QVERIFY(w.LogMessages().isEmpty());
}

void FileCommandsTest::runHoldsTheWindow_data() {
  QTest::addColumn<QString>("stop");
  QTest::newRow("Close button") << "btnExit";
  QTest::newRow("File > Exit") << "mnuClose";
  QTest::newRow("close box") << "close box";
}

// While a batch runs the other commands wait, and the three ways of closing
// the window agree: each stops the run after the file in hand, then closes.
void FileCommandsTest::runHoldsTheWindow() {
  QFETCH(QString, stop);
  Window w;
  const std::vector<std::string> files = {w.Path("a"), w.Path("b"), w.Path("c")};
  for (const auto& f : files) WriteAll(f, "content");
  w.TypePassword(kPassword);
  ChooseFiles(w, files);
  w.ConfirmPassword(kPassword);
  // Runs while the first file is in hand.
  QStringList enabled;
  w.WhenLogged("Encrypting ", [&] {
    QObject* controls[] = {w[btnNew],
                           w[btnOpenEditor],
                           w[btnSaveEditor],
                           w[btnEncrypt],
                           w[btnDecryptFiles],
                           w[btnSecureDelete],
                           w[btnExit],
                           w[actNew],
                           w[MenuOpen],
                           w[MenuSaveFile],
                           w[MenuSaveAs],
                           w[MenuCloseFile],
                           w[MenuEncryptFile],
                           w[MenuDecryptFile],
                           w[mnuClose],
                           w[mnuEncryptFileNames],
                           w[MenuEncryptFolder],
                           w[MenuDecryptFolder],
                           w[MenuSecureDeleteFolder],
                           w[btnCancel]};
    for (QObject* c : controls) {
      if (c->property("enabled").toBool()) enabled << c->objectName();
    }
    if (!w[pwEdit]->isReadOnly()) enabled << "pwEdit";
    if (!w->Busy()) enabled << "not busy";
    QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);  // disabled: nothing happens
    if (stop == "btnExit") QTest::mouseClick(w[btnExit], Qt::LeftButton);
    if (stop == "mnuClose") w[mnuClose]->trigger();
    if (stop == "close box") w->close();
  });
  QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);

  QCOMPARE(enabled, QStringList({"btnExit", "mnuClose", "btnCancel"}));
  QCOMPARE(w.dialogs().Of("open").size(), 1u);
  QVERIFY(!Exists(files[0]));
  QCOMPARE(ReadAll(files[1]), QByteArray("content"));
  QCOMPARE(ReadAll(files[2]), QByteArray("content"));
  const QStringList log = w.LogMessages();
  QCOMPARE(log.mid(log.size() - 3),
           QStringList({"Stopping after the current file",
                        "Closing: stopped after the file in progress; 2 files not reached, left "
                        "as they are",
                        "1 encrypted"}));
  QVERIFY(w[btnEncrypt]->isEnabled());
  QTRY_VERIFY(!w->isVisible());
}

// The bar moves by bytes across the whole batch: within a large file, hardly
// at all for a tiny one, never back, and it ends full; between runs it is
// empty, without a figure, even when the next command shows it before its
// dialog.
void FileCommandsTest::progressMovesOnceAcrossTheBatch() {
  Window w;
  const std::vector<std::string> files = {w.Path("big1.bin"), w.Path("tiny"), w.Path("big2.bin")};
  WriteAll(files[0], QByteArray(9 << 20, 'b'));
  WriteAll(files[1], QByteArray(10, 't'));
  WriteAll(files[2], QByteArray(9 << 20, 'c'));
  w.TypePassword(kPassword);
  ChooseFiles(w, files);
  w.ConfirmPassword(kPassword);
  ProgressRecorder progress(w[ProgressBar1]);
  bool midFile = false;
  QTimer::singleShot(0, &w.form(), [&] { midFile = Exists(files[0]) && w->Busy(); });
  QTest::mouseClick(w[btnEncrypt], Qt::LeftButton);
  // Events ran while the first file was still being worked on.
  QVERIFY(midFile);
  QVERIFY(progress.values.size() >= 4);
  const QList<int> during = progress.values.mid(0, progress.values.size() - 1);
  for (int i = 1; i < during.size(); ++i) QVERIFY(during[i] > during[i - 1]);
  QVERIFY(
      std::all_of(progress.figures.begin(), progress.figures.end() - 1, [](bool b) { return b; }));
  // Steps within each large file, half the bar each.
  QVERIFY(std::any_of(during.begin(), during.end(), [](int v) { return v > 0 && v < 50; }));
  QVERIFY(std::any_of(during.begin(), during.end(), [](int v) { return v > 50 && v < 100; }));
  QCOMPARE(during.last(), 100);
  // Then empty, without a figure.
  QCOMPARE(progress.values.last(), 0);
  QVERIFY(!w[ProgressBar1]->isTextVisible());
  for (const auto& f : files) QVERIFY(!Exists(f));

  // The bar is gone after the run, and its dialog does not bring it back.
  QTest::mouseClick(w[btnDecryptFiles], Qt::LeftButton);
  QVERIFY(!w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]));
  QCOMPARE(w[ProgressBar1]->value(), 0);
  QVERIFY(!w[ProgressBar1]->isTextVisible());
}

void FileCommandsTest::aLockedFileFailsAloneAndTheRunGoesOn_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QStringList>("last");
  QTest::newRow("encrypt") << "btnEncrypt"
                           << QStringList({"Encrypting d.noext.sec [d]", "2 encrypted, 1 failed"});
  QTest::newRow("secure delete") << "btnSecureDelete"
                                 << QStringList({"2 files deleted", "2 deleted, 1 failed"});
}

void FileCommandsTest::aLockedFileFailsAloneAndTheRunGoesOn() {
  // A file another program holds is a problem of that one file: it is
  // logged and counted, and the files after it are still done.
  QFETCH(QString, command);
  QFETCH(QStringList, last);
  Window w;
  const std::vector<std::string> files = {w.Path("b"), w.Path("locked"), w.Path("d")};
  for (const auto& f : files) WriteAll(f, "content");
  w.TypePassword(kPassword);
  ChooseFiles(w, files);
  w.ConfirmPassword(kPassword);
  w.dialogs().choiceAnswers.push_back(0);
  {
    const FileLock lock(files[1]);
    QTest::mouseClick(w->findChild<QPushButton*>(command), Qt::LeftButton);
  }
  QVERIFY(w.dialogs().Of("error").empty());
  const QStringList log = w.LogMessages();
  QCOMPARE(log.mid(log.size() - 2), last);
  QVERIFY(log.filter("The file is in use by another process").size() == 1);
  QVERIFY(!Exists(files[0]));
  QCOMPARE(ReadAll(files[1]), QByteArray("content"));
  QVERIFY(!Exists(files[2]));
  QVERIFY(!w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]));
  QVERIFY(w[btnEncrypt]->isEnabled());
}

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
