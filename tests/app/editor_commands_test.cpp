// The editor's commands driven through the window: New, Open, Save, Save As,
// Close File and the questions around them, with the files they leave on
// disk.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/common/secret_clipboard.h"
#include "app/dialogs/password_dialog.h"
#include "containers/passwords/password_generator.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

namespace {

constexpr const char* kUntitledTitle = "Quillbox L V1.0 - Untitled (not modified) ";
constexpr const char* kHelloText = "Hello, World!\nSecond line\n";
constexpr const char* kHelloPassword = "correct horse";

QString SavedTitle(const std::string& path) {
  return "Quillbox L V1.0 - " + Q(path) + " (not modified) ";
}

void Open(Window& w, const std::string& path) {
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
}

// Save on a document without a folder: the dialog gets `path`.
void SaveThroughDialog(Window& w, const std::string& path) {
  w.dialogs().saveChoices.push_back(path);
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
}

// A copy of a reference document in the test's folder, so that it can change.
std::string CopyOfHello(Window& w, const QString& name) {
  const std::string path = w.Path(name);
  WriteAll(path, ReadAll(Window::Fixture("hello.sec")));
  return path;
}

}  // namespace

class EditorCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void saveUntitledAsksForAName();
  void openReferenceDocuments_data();
  void openReferenceDocuments();
  void openWhatIsNotADocument_data();
  void openWhatIsNotADocument();
  void textFileIsSavedAsADocumentBesideIt_data();
  void textFileIsSavedAsADocumentBesideIt();
  void saveAsNaming();
  void changesAreAskedAboutBeforeTheyAreDropped_data();
  void changesAreAskedAboutBeforeTheyAreDropped();
  void closeFileAsksNothingWhenUnchangedOrEmpty();
  void wrongPasswordAsksBeforeShowing_data();
  void wrongPasswordAsksBeforeShowing();
  void emptyEditor();
  void filesThatCannotBeReadOrWritten();
  void suspectDocumentAsksBeforeBeingOverwritten();
  void newPasswordIsTypedTwiceOncePerRun();
  void passwordThatOpenedADocumentIsNotAskedAgain();
  void savingUnderAnotherPasswordAsks_data();
  void savingUnderAnotherPasswordAsks();
  void saveAsAsksBeforeANameOpenDoesNotTake();
  void aTextFileThatIsNotTextIsSaidToBeSo_data();
  void aTextFileThatIsNotTextIsSaidToBeSo();
  void everyCharacterSurvivesASave();
  void fileGivenAtStartOpensOnEnterInThePasswordField();
  void documentChosenBeforeThePasswordWaitsForIt();
  void mistypedPasswordAtStartWaitsForTheRightOne();
  void relativePathAtStartIsShownAbsolute();
  void unsavedTextIsExplained_data();
  void unsavedTextIsExplained();
  void confirmationIsTypedAgainInPlace();
  void generatedPasswordIsLabelledSo_data();
  void generatedPasswordIsLabelledSo();
};

void EditorCommandsTest::saveUntitledAsksForAName() {
  Window w;
  w.TypePassword("pw");
  w.TypeText("Hi\n");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));
  const std::string path = w.Path("chosen.sec");
  w.ConfirmPassword("pw");
  SaveThroughDialog(w, path);

  const auto saves = w.dialogs().Of("save");
  QCOMPARE(saves.size(), 1u);
  QCOMPARE(saves[0].dialog.Filter, std::string("Encrypted File|*.sec"));
  QCOMPARE(saves[0].dialog.FileName, std::string("Untitled.sec"));
  QCOMPARE(saves[0].dialog.InitialDir, std::string());
  QVERIFY(saves[0].dialog.Has(ofOverwritePrompt));
  QVERIFY(saves[0].dialog.Has(ofDontAddToRecent));
  QCOMPARE(w.dialogs().Of("password").size(), 1u);
  // "Hi" and a line break: 6 bytes of UTF-16LE, then the 128-byte salt.
  QCOMPARE(ReadAll(path).size(), 134);
  QCOMPARE(w.Title(), SavedTitle(path));
  QCOMPARE(w.LogMessages(), QStringList({"File saved as " + Q(path)}));
  QCOMPARE(w.Status(), "File saved as " + Q(path));

  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  QCOMPARE(w.Title(), QString(kUntitledTitle));
  Open(w, path);
  QCOMPARE(w.EditorText(), QString("Hi\n"));
  QCOMPARE(w.Title(), SavedTitle(path));
}

void EditorCommandsTest::openReferenceDocuments_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("text");
  QTest::newRow("CR LF become LF") << "hello.sec" << kHelloPassword << kHelloText;
  QTest::newRow("password with blanks, text beyond the BMP")
      << "unicode.sec" << QString(" pässwörd ") << QString("Grüße 👋 – naïve café\nzweite Zeile");
  QTest::newRow("128 bytes: an empty text") << "empty.sec"
                                            << "x"
                                            << "";
}

void EditorCommandsTest::openReferenceDocuments() {
  QFETCH(QString, file);
  QFETCH(QString, password);
  QFETCH(QString, text);
  Window w;
  w.TypePassword(password);
  w.TypeText("replaced");
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  const std::string path = Window::Fixture(file);
  Open(w, path);
  const auto opens = w.dialogs().Of("open");
  QCOMPARE(opens[0].dialog.Filter,
           std::string("SEC Files (*.sec)|*.sec|TXT Files (*.txt)|*.txt|All  Files (*.*)|*.*"));
  QCOMPARE(opens[0].dialog.FilterIndex, 1);
  QCOMPARE(opens[0].dialog.InitialDir, std::string());
  QCOMPARE(w.EditorText(), text);
  QCOMPARE(w.Title(), SavedTitle(path));
  QCOMPARE(w.LogMessages(), QStringList{"Opened " + Q(path)});
  QCOMPARE(w.dialogs().Of("yesnocancel").size(), 1u);
  // The next Open starts in the document's folder.
  Open(w, path);
  QCOMPARE(w.dialogs().Of("open")[1].dialog.InitialDir,
           Q(path).section('/', 0, -2).toStdString() + "/");
}

void EditorCommandsTest::openWhatIsNotADocument_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("editor");     // afterwards
  QTest::addColumn<QStringList>("shown");  // boxes
  QTest::addColumn<QString>("log");
  const QByteArray hello = ReadAll(Window::Fixture("hello.sec"));
  const QStringList none;
  const QString notTaken = " in the editor: it opens .sec documents and .txt files";
  const QString container =
      " in the editor: it is an encrypted file; decrypt it with Decrypt Files";
  QTest::newRow("text file, no password needed")
      << "notes.txt" << QByteArray("one\r\ntwo\rthree") << ""
      << "one\ntwo\nthree" << none << "Opened <path>";
  QTest::newRow("text file with UTF-16 mark, upper-case extension")
      << "NOTES.TXT" << QByteArray("\xff\xfeH\0i\0", 6) << ""
      << "Hi" << none << "Opened <path>";
  // The document waits for its password.
  QTest::newRow("document without password")
      << "diary.sec" << hello << ""
      << "before" << none << "Type the password and press Enter to open <path>";
  QTest::newRow("upper-case document extension")
      << "diary.SEC" << hello << kHelloPassword << "before" << none
      << "Cannot open diary.SEC" + notTaken;
  QTest::newRow("saved by Save As without extension")
      << "diary" << hello << kHelloPassword << "before" << none << "Cannot open diary" + notTaken;
  QTest::newRow("file container") << "report.pdf.sec" << hello << kHelloPassword << "before" << none
                                  << "Cannot open report.pdf.sec" + container;
  // Asking for a password would be no use: the file cannot be opened here.
  QTest::newRow("container without password")
      << "report.pdf.sec" << hello << ""
      << "before" << none << "Cannot open report.pdf.sec" + container;
  QTest::newRow("empty document file") << "empty.sec" << QByteArray() << kHelloPassword << "before"
                                       << none << "Could not open <path>: the file is empty";
}

void EditorCommandsTest::openWhatIsNotADocument() {
  QFETCH(QString, name);
  QFETCH(QByteArray, content);
  QFETCH(QString, password);
  QFETCH(QString, editor);
  QFETCH(QStringList, shown);
  QFETCH(QString, log);
  Window w;
  w->SetEditorText("before");
  const std::string path = w.Path(name);
  WriteAll(path, content);
  w.TypePassword(password);
  Open(w, path);
  QCOMPARE(w.EditorText(), editor);
  QCOMPARE(w.Title(), editor == "before" ? QString(kUntitledTitle) : SavedTitle(path));
  QStringList boxes;
  for (const auto& s : w.dialogs().shown) {
    if (s.kind != "open") boxes << Q(s.text);
  }
  QCOMPARE(boxes, shown);
  log.replace("<path>", Q(path));
  QCOMPARE(w.LogMessages(), log.isEmpty() ? QStringList() : QStringList{log});
  if (!log.isEmpty()) QCOMPARE(w.Status(), log);
}

void EditorCommandsTest::textFileIsSavedAsADocumentBesideIt_data() {
  QTest::addColumn<bool>("documentExists");
  QTest::addColumn<bool>("replace");
  QTest::addColumn<bool>("deleteText");  // the answer to the offer to delete the text file
  QTest::newRow("no document of that name, text file kept") << false << false << false;
  QTest::newRow("document exists, replace it, text file deleted") << true << true << true;
  QTest::newRow("document exists, keep it") << true << false << false;
}

// The text file stays beside the document saved from it unless the user
// has it securely deleted; the question says so, No being the default.
void EditorCommandsTest::textFileIsSavedAsADocumentBesideIt() {
  QFETCH(bool, documentExists);
  QFETCH(bool, replace);
  QFETCH(bool, deleteText);
  Window w;
  const std::string text = w.Path("notes.txt");
  const std::string document = w.Path("notes.sec");
  WriteAll(text, "line 1\r\nline 2");
  const QByteArray existing("an unrelated document");
  if (documentExists) WriteAll(document, existing);
  Open(w, text);
  QCOMPARE(w.Title(), SavedTitle(text));
  w.TypeText("!");
  w.TypePassword("pw");
  if (documentExists) w.dialogs().yesNoAnswers.push_back(replace);
  w.dialogs().yesNoAnswers.push_back(deleteText);
  w.ConfirmPassword("pw");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);

  QVERIFY(w.dialogs().Of("save").empty());
  const bool written = !documentExists || replace;
  const auto questions = w.dialogs().Of("yesno");
  QCOMPARE(questions.size(), (documentExists ? 1u : 0u) + (written ? 1u : 0u));
  if (!written) {
    QCOMPARE(ReadAll(text), QByteArray("line 1\r\nline 2"));
    QCOMPARE(ReadAll(document), existing);
    QCOMPARE(w.LogMessages(),
             QStringList({"Opened " + Q(text), "File not saved",
                          Q(document) + " was left as it was, as you chose not to replace it. "
                                        "The text is still in the window: use Save As to save it "
                                        "under another name"}));
    QCOMPARE(w->CurrentFileName(), text);
    return;
  }
  QCOMPARE(Q(questions.back().text),
           QString("notes.sec is saved, encrypted. The plain text file notes.txt it was opened "
                   "from is still on the disk, readable as before.\n\nSecurely delete "
                   "notes.txt now?"));
  QCOMPARE(ReadAll(document).size(), 128 + 2 * 14);
  QCOMPARE(w.Title(), SavedTitle(document));
  const QStringList log = w.LogMessages();
  QCOMPARE(log.mid(0, 3), QStringList({"Opened " + Q(text), "File saved as " + Q(document),
                                       "Note: the plain text file " + Q(text) +
                                           " is still on the disk, unencrypted"}));
  QCOMPARE(Exists(text), !deleteText);
  if (deleteText) QVERIFY(log.contains("1 files deleted"));
  if (!deleteText) QCOMPARE(ReadAll(text), QByteArray("line 1\r\nline 2"));
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  Open(w, document);
  QCOMPARE(w.EditorText(), QString("line 1\nline 2!"));
}

void EditorCommandsTest::saveAsNaming() {
  Window w;
  const std::string text = w.Path("notes.txt");
  WriteAll(text, "notes");
  Open(w, text);
  w.TypePassword("pw");
  const std::string plain = w.Path("plain");
  w.dialogs().saveChoices.push_back(plain);
  w.dialogs().yesNoAnswers.push_back(true);  // a name Open does not take, agreed to
  w.ConfirmPassword("pw");
  w[MenuSaveAs]->trigger();
  const auto saves = w.dialogs().Of("save");
  QCOMPARE(saves.size(), 1u);
  // The document name, in the dialog's own folder.
  QCOMPARE(saves[0].dialog.FileName, std::string("notes.sec"));
  QCOMPARE(saves[0].dialog.InitialDir, std::string());
  QVERIFY(saves[0].dialog.Has(ofOverwritePrompt));
  // Exactly the name typed, without an extension added.
  QCOMPARE(ReadAll(plain).size(), 128 + 2 * 5);
  QCOMPARE(w.Title(), SavedTitle(plain));
  QCOMPARE(w.LogMessages().mid(0, 2),
           QStringList({"Opened " + Q(text), "File saved as " + Q(plain)}));

  // The next Save gives it the document form.
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.Title(), SavedTitle(plain + ".sec"));
  QCOMPARE(ReadAll(plain + ".sec").size(), 128 + 2 * 5);
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  Open(w, plain + ".sec");
  QCOMPARE(w.EditorText(), QString("notes"));
}

void EditorCommandsTest::changesAreAskedAboutBeforeTheyAreDropped_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("tab");  // the tab shown when the command starts
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("blankPassword");
  QTest::addColumn<bool>("saved");
  QTest::addColumn<bool>("dropped");
  const struct {
    const char* command;
    int tab;
  } commands[] = {{"Close File", 1}, {"New button", 0}, {"Ctrl+N", 2}, {"Open", 2}};
  for (const auto& c : commands) {
    QTest::addRow("%s: Yes saves, then goes on", c.command)
        << c.command << c.tab << int(Answer::Yes) << false << true << true;
    QTest::addRow("%s: No goes on without saving", c.command)
        << c.command << c.tab << int(Answer::No) << false << false << true;
    QTest::addRow("%s: Cancel keeps everything", c.command)
        << c.command << c.tab << int(Answer::Cancel) << false << false << false;
    // Yes asked for the changes to be kept: a save that could not happen keeps the text.
    QTest::addRow("%s: Yes without password keeps the text", c.command)
        << c.command << c.tab << int(Answer::Yes) << true << false << false;
  }
}

// Close File, New and Open ask before a changed document goes; when they go
// on they show the editor with what they put there.
void EditorCommandsTest::changesAreAskedAboutBeforeTheyAreDropped() {
  QFETCH(QString, command);
  QFETCH(int, tab);
  QFETCH(int, answer);
  QFETCH(bool, blankPassword);
  QFETCH(bool, saved);
  QFETCH(bool, dropped);
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  const QByteArray before = ReadAll(diary);
  const std::string other = w.Path("other.txt");
  WriteAll(other, "other");
  w.TypePassword(kHelloPassword);
  Open(w, diary);
  w.TypeText("changed");
  if (blankPassword) w.TypePassword("");
  const QString title = w.Title();
  w[PageControl1]->setCurrentIndex(tab);
  w.dialogs().yesNoCancelAnswers.push_back(Answer(answer));
  if (command == "Open")
    w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{other}, {}});
  if (command == "Close File") w[MenuCloseFile]->trigger();
  if (command == "New button") QTest::mouseClick(w[btnNew], Qt::LeftButton);
  if (command == "Ctrl+N") QTest::keyClick(w[MemoLog], Qt::Key_N, Qt::ControlModifier);
  if (command == "Open") w[MenuOpen]->trigger();

  const auto questions = w.dialogs().Of("yesnocancel");
  QCOMPARE(questions.size(), 1u);
  QCOMPARE(Q(questions[0].text), "Save changes to " + Q(diary) + "?");
  QVERIFY(w.dialogs().Of("error").empty());
  QCOMPARE(ReadAll(diary) != before, saved);
  // Open shows its dialog only once the question lets it go on.
  QCOMPARE(w.dialogs().Of("open").size(), command == "Open" && dropped ? 2u : 1u);
  if (dropped) {
    const bool opened = command == "Open";
    QCOMPARE(w.EditorText(), opened ? QString("other") : QString());
    QCOMPARE(w.Title(), opened ? SavedTitle(other) : QString(kUntitledTitle));
    QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEdit]);
  } else {
    QCOMPARE(w.EditorText(), QString(kHelloText) + "changed");
    QCOMPARE(w.Title(), title);
    QCOMPARE(w[PageControl1]->currentIndex(), tab);
  }
  if (saved) {
    w.TypePassword(kHelloPassword);
    Open(w, diary);
    QCOMPARE(w.EditorText(), QString(kHelloText) + "changed");
  }
}

void EditorCommandsTest::closeFileAsksNothingWhenUnchangedOrEmpty() {
  Window w;
  w.TypePassword(kHelloPassword);
  Open(w, Window::Fixture("hello.sec"));
  w[MenuCloseFile]->trigger();
  QVERIFY(w.EditorText().isEmpty());
  w.TypeText("x");
  QTest::keyClick(w[MemoEditor], Qt::Key_Backspace);  // changed, but empty
  w[MenuCloseFile]->trigger();
  QCOMPARE(w.Title(), QString(kUntitledTitle));
  QVERIFY(w.dialogs().Of("yesnocancel").empty());
}

void EditorCommandsTest::emptyEditor() {
  Window w;
  w.TypePassword("pw");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  w[MenuSaveAs]->trigger();
  // A document with a folder: the name takes its document form, nothing is written.
  const std::string text = w.Path("notes.txt");
  WriteAll(text, "");
  Open(w, text);
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.LogMessages(), QStringList({"Nothing to save", "Nothing to save", "Opened " + Q(text),
                                         "Error with encryption. File not saved"}));
  QVERIFY(!Exists(w.Path("notes.sec")));
  QCOMPARE(w->CurrentFileName(), w.Path("notes.sec"));
  QVERIFY(w.dialogs().Of("save").empty());
  QVERIFY(w.dialogs().Of("password").empty());
}

void EditorCommandsTest::filesThatCannotBeReadOrWritten() {
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  w.TypePassword(kHelloPassword);
  w.TypeText("kept");
  // Both opens below may drop the typed text.
  w.dialogs().yesNoCancelAnswers = {Answer::No, Answer::No};
  {
    const FileLock lock(diary);
    Open(w, diary);
  }
  w.ConfirmPassword(kHelloPassword);
  const std::string nowhere = w.Path("missing-folder/x.sec");
  w.dialogs().saveChoices.push_back(nowhere);
  w[MenuSaveAs]->trigger();

  const auto errors = w.dialogs().Of("error");
  QCOMPARE(errors.size(), 2u);
  QVERIFY2(Q(errors[0].text).startsWith("Open failed on " + Q(diary) + ":\n"),
           errors[0].text.c_str());
  // A failed save says what failed rather than which command ran, why, and
  // where the text is.
  const QString saveFailed = "Could not save " + Q(nowhere) + ": its folder " +
                             Q(w.Path("missing-folder")) + " does not exist.";
  const QString next = "The text is still in the window: use Save As to save it somewhere else.";
  QCOMPARE(Q(errors[1].text), saveFailed + "\n\n" + next);
  QVERIFY(!Exists(nowhere));
  QCOMPARE(w.EditorText(), QString("kept"));
  // The log records both failures, with the reason the error box gives.
  const auto reason = [](const std::string& box) { return Q(box).section(":\n", 1); };
  QCOMPARE(w.LogMessages(),
           QStringList({"Could not open " + Q(diary) + ": " + reason(errors[0].text),
                        saveFailed + " " + next}));
  // The window goes on: the same document opens once it is free.
  Open(w, diary);
  QCOMPARE(w.EditorText(), QString(kHelloText));
}

void EditorCommandsTest::wrongPasswordAsksBeforeShowing_data() {
  QTest::addColumn<bool>("show");
  QTest::newRow("No: nothing changes") << false;
  QTest::newRow("Yes: the text is shown") << true;
}

// A document that did not decode cleanly is not put in front of the user
// unasked: No leaves the editor, the title and the current file as they were.
void EditorCommandsTest::wrongPasswordAsksBeforeShowing() {
  QFETCH(bool, show);
  Window w;
  const std::string notes = w.Path("notes.txt");
  WriteAll(notes, "my notes");
  Open(w, notes);
  w.TypeText("!");
  const QString title = w.Title();
  const std::string diary = CopyOfHello(w, "diary.sec");
  w.TypePassword("wrong password");
  w[PageControl1]->setCurrentWidget(w[TabSheetLog]);
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  w.dialogs().yesNoAnswers.push_back(show);
  Open(w, diary);

  const auto questions = w.dialogs().Of("yesno");
  QCOMPARE(questions.size(), 1u);
  // "Show" is of the text, never of the password.
  QCOMPARE(questions[0].text, std::string("diary.sec did not decode as clean text. The password "
                                          "is probably wrong.\n\nShow the garbled text anyway?"));
  const QStringList log = w.LogMessages();
  if (!show) {
    QVERIFY(log[log.size() - 2].startsWith("WARNING: diary.sec did not decode"));
    QCOMPARE(log.last(), "Type the password and press Enter to open " + Q(diary));
    QCOMPARE(w.EditorText(), QString("my notes!"));
    QCOMPARE(w.Title(), title);
    QCOMPARE(w->CurrentFileName(), notes);
    QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetLog]);
    // The document waits for the right password, and the changed text is
    // asked about again before it goes.
    w.TypePassword(kHelloPassword);
    w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
    QTest::keyClick(w[pwEdit], Qt::Key_Return);
    QCOMPARE(w.dialogs().Of("yesnocancel").size(), 2u);
    QCOMPARE(w.EditorText(), QString(kHelloText));
    QCOMPARE(w.Title(), SavedTitle(diary));
    return;
  }
  QVERIFY(log[log.size() - 2].startsWith("WARNING: diary.sec did not decode"));
  // Shown on request is not opened as saved: the log keeps them apart.
  QCOMPARE(log.last(), "Opened " + Q(diary) +
                           " although it did not decode as clean text: the password may be "
                           "wrong, and Save asks before it writes over the file");
  QCOMPARE(w.Status(), log.last());
  QVERIFY(w.EditorText() != QString(kHelloText));
  QCOMPARE(w.Title(), SavedTitle(diary));
  QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEdit]);
}

void EditorCommandsTest::suspectDocumentAsksBeforeBeingOverwritten() {
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  const QByteArray before = ReadAll(diary);
  w.TypePassword("wrong password");
  // Shown on request; then the first save is declined, the second agreed to.
  w.dialogs().yesNoAnswers = {true, false, true};
  Open(w, diary);
  QCOMPARE(w.LogMessages().size(), 2);
  QVERIFY(w.LogMessages()[1].startsWith("Opened " + Q(diary) + " although"));
  w.ConfirmPassword("wrong password");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(ReadAll(diary), before);
  QCOMPARE(w.LogMessages().mid(2, 2),
           QStringList({"File not saved",
                        Q(diary) + " was left as it was, as it did not open as clean text. The "
                                   "text is still in the window: open the file again with the "
                                   "right password, or use Save As to keep this text under "
                                   "another name"}));
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(ReadAll(diary) != before);
  QCOMPARE(w.LogMessages().last(), "File saved as " + Q(diary));
  const auto questions = w.dialogs().Of("yesno");
  QCOMPARE(questions.size(), 3u);
  QVERIFY(Q(questions[1].text).startsWith("diary.sec did not open as clean text"));
  // Saved over once, the file holds what the editor showed: no more question.
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("yesno").size(), 3u);
  // The password that gave the suspect text was confirmed by typing it again.
  QCOMPARE(w.dialogs().Of("password").size(), 1u);
}

void EditorCommandsTest::newPasswordIsTypedTwiceOncePerRun() {
  Window w;
  const std::string path = w.Path("doc.sec");
  w.TypeText("text");
  w.TypePassword("first");
  // A cancelled confirmation just cancels.
  w.dialogs().passwordAnswers = {std::nullopt};
  SaveThroughDialog(w, path);
  QVERIFY(!Exists(path));
  QVERIFY(w.LogMessages().isEmpty());
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));

  // A mistyped confirmation is typed again in the same dialog, and the save
  // goes on: no message, no second chooser.
  w.dialogs().passwordAnswers = {std::string("frist"), std::string("first")};
  SaveThroughDialog(w, path);
  // The chooser proposed the name and folder chosen before.
  QCOMPARE(w.dialogs().Of("save").size(), 2u);
  QCOMPARE(w.dialogs().Of("save")[1].dialog.FileName, std::string("doc.sec"));
  QCOMPARE(w.dialogs().Of("save")[1].dialog.InitialDir, w.Path("") + "/");
  const auto asked = w.dialogs().Of("password");
  QCOMPARE(asked.size(), 3u);
  QCOMPARE(asked[2].text, std::string(kPasswordsDiffer));
  QVERIFY(w.dialogs().Of("message").empty());
  QCOMPARE(w.LogMessages(), QStringList({"File saved as " + Q(path)}));
  QVERIFY(Exists(path));
  w.TypeText(" more");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);  // confirmed already
  QCOMPARE(w.dialogs().Of("password").size(), 3u);
  // A change of the document's password is agreed to first.
  w.TypePassword("second");
  w.dialogs().yesNoAnswers.push_back(true);
  w.ConfirmPassword("second");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("password").size(), 4u);
  w.TypePassword("first");
  w.dialogs().yesNoAnswers.push_back(true);
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("password").size(), 4u);
  QCOMPARE(w.dialogs().Of("yesno").size(), 2u);
}

void EditorCommandsTest::everyCharacterSurvivesASave() {
  Window w;
  // No-break space, line separator, tab, a character beyond the BMP, and
  // lines ending in a blank and in nothing at all.
  const std::string text = "a\u00a0b\u2028c\td \U0001F600 \n\nlast";
  w->SetEditorText(text);
  w.TypePassword("pw");
  w.ConfirmPassword("pw");
  const std::string path = w.Path("chars.sec");
  SaveThroughDialog(w, path);
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  Open(w, path);
  QCOMPARE(w->EditorText(), text);
}

// A password that has opened a document cleanly is known to be right: saving
// with it asks nothing more. A text file or a suspect document proves nothing.
void EditorCommandsTest::passwordThatOpenedADocumentIsNotAskedAgain() {
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  w.TypePassword(kHelloPassword);
  Open(w, diary);
  w.TypeText("more");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(w.dialogs().Of("password").empty());
  QCOMPARE(w.LogMessages().last(), "File saved as " + Q(diary));

  const std::string notes = w.Path("notes.txt");
  WriteAll(notes, "notes");
  Window other;
  Open(other, notes);
  other.TypePassword("never used");
  QTest::mouseClick(other[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(other.dialogs().Of("password").size(), 1u);
}

void EditorCommandsTest::savingUnderAnotherPasswordAsks_data() {
  QTest::addColumn<bool>("agree");
  QTest::newRow("No (and Enter): the document keeps its password") << false;
  QTest::newRow("Yes: saved under the new one") << true;
}

// A failed Open leaves its wrong password in the field while the editor
// still shows the document opened before; Save must not re-encrypt that
// document under the wrong password unasked.
void EditorCommandsTest::savingUnderAnotherPasswordAsks() {
  QFETCH(bool, agree);
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  const std::string other = CopyOfHello(w, "other.sec");
  w.TypePassword(kHelloPassword);
  Open(w, diary);
  w.TypeText("more");
  w.TypePassword("wrong password");
  w.dialogs().yesNoCancelAnswers.push_back(Answer::Cancel);  // keeps the changed text
  Open(w, other);
  QCOMPARE(w->CurrentFileName(), diary);
  const QByteArray before = ReadAll(diary);
  w.dialogs().yesNoAnswers.push_back(agree);
  w.ConfirmPassword("wrong password");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);

  const auto questions = w.dialogs().Of("yesno");
  QCOMPARE(questions.size(), 1u);
  QVERIFY2(Q(questions[0].text).startsWith("Save diary.sec under a new password?"),
           questions[0].text.c_str());
  QCOMPARE(ReadAll(diary) != before, agree);
  if (!agree) {
    QCOMPARE(w.LogMessages().mid(w.LogMessages().size() - 2),
             QStringList({"File not saved",
                          Q(diary) + " keeps the password it was opened or saved with, as you "
                                     "chose not to change it. The text is still in the window: "
                                     "type that password in the password field and save again, "
                                     "or save again and answer Yes to change it"}));
    return;
  }
  QCOMPARE(w.LogMessages().last(), "File saved as " + Q(diary));
  // Saved under it, the new password is the document's: no more question.
  w.TypeText("!");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.dialogs().Of("yesno").size(), 1u);
}

// Save As writes exactly the name chosen; one that Open does not take is
// asked about before anything is written, No being the default.
void EditorCommandsTest::saveAsAsksBeforeANameOpenDoesNotTake() {
  Window w;
  w.TypePassword("pw");
  w.TypeText("text");
  w.ConfirmPassword("pw");
  struct Case {
    std::string name;
    bool agree;
  };
  const Case cases[] = {{w.Path("plain"), false},
                        {w.Path("plain"), true},
                        {w.Path("again.txt"), true},
                        {w.Path("right.sec"), false}};
  for (const Case& c : cases) {
    w.dialogs().saveChoices.push_back(c.name);
    w.dialogs().yesNoAnswers.push_back(c.agree);
    w[MenuSaveAs]->trigger();
  }
  QVERIFY(Exists(w.Path("plain")));
  QVERIFY(Exists(w.Path("again.txt")));
  QVERIFY(Exists(w.Path("right.sec")));
  // Save As proposes the document name.
  QCOMPARE(w.dialogs().Of("save")[0].dialog.FileName, std::string("Untitled.sec"));
  const QString question =
      "Open will not recognise %1 as a document: documents are named with .sec as their only "
      "extension, such as notes.sec.\n\nSave under this name anyway?";
  QStringList asked;
  for (const auto& q : w.dialogs().Of("yesno")) asked << Q(q.text);
  QCOMPARE(asked,
           QStringList({question.arg("plain"), question.arg("plain"), question.arg("again.txt")}));
  QCOMPARE(w.LogMessages(), QStringList({"File not saved",
                                         "Nothing was written to " + Q(w.Path("plain")) +
                                             ", as Open would not take its name. The text is "
                                             "still in the window: use Save As again and choose "
                                             "a name ending in .sec",
                                         "File saved as " + Q(w.Path("plain")),
                                         "File saved as " + Q(w.Path("again.txt")),
                                         "File saved as " + Q(w.Path("right.sec"))}));
}

void EditorCommandsTest::aTextFileThatIsNotTextIsSaidToBeSo_data() {
  QTest::addColumn<bool>("container");  // a document saved as .txt, or Latin-1 bytes
  QTest::addColumn<bool>("show");       // the answer to "Show its bytes as text anyway?"
  QTest::newRow("a document saved as .txt, not shown") << true << false;
  QTest::newRow("a document saved as .txt, shown and saved") << true << true;
  QTest::newRow("Latin-1 bytes, shown and saved") << false << true;
}

// A .txt whose bytes are a container (Save As exported.txt, after its
// question) or not text is said to be so before it is shown, like a
// document that did not decode cleanly; saving what was shown never offers
// to delete the .txt, which may be the only good copy.
void EditorCommandsTest::aTextFileThatIsNotTextIsSaidToBeSo() {
  QFETCH(bool, container);
  QFETCH(bool, show);
  Window w;
  const std::string exported = w.Path("exported.txt");
  w.TypePassword("pw");
  if (container) {
    w.TypeText("the only copy");
    w.ConfirmPassword("pw");
    w.dialogs().saveChoices.push_back(exported);
    w.dialogs().yesNoAnswers.push_back(true);  // "Open will not recognise exported.txt"
    w[MenuSaveAs]->trigger();
    QTest::mouseClick(w[btnNew], Qt::LeftButton);
  } else {
    WriteAll(exported, "caf\xE9 cr\xE8me");
  }
  const QByteArray before = ReadAll(exported);
  w.dialogs().shown.clear();
  w.dialogs().yesNoAnswers.push_back(show);
  Open(w, exported);
  const auto asked = w.dialogs().Of("yesno");
  QCOMPARE(asked.size(), 1u);
  const QString what = container ? "its bytes are an encrypted file's (random data)"
                                 : "its bytes are not text (not UTF-8 or UTF-16)";
  QCOMPARE(Q(asked[0].text), "exported.txt is not plain text: " + what +
                                 ". Shown in the editor it would be garbage, and saving it would "
                                 "keep only that.\n\nShow its bytes as text anyway?");
  QVERIFY(w.LogMessages().contains("WARNING: exported.txt is not plain text: " + what));
  if (!show) {
    QCOMPARE(w.EditorText(), QString());
    QCOMPARE(w.Title(), QString(kUntitledTitle));
    QCOMPARE(w.LogMessages().back(), "Not opened: " + Q(exported));
    return;
  }
  QCOMPARE(w.Title(), SavedTitle(exported));
  QCOMPARE(w.LogMessages().back(),
           "Opened " + Q(exported) +
               " although it is not plain text; Save will keep only what the editor shows, and "
               "leaves the file as it was");
  if (!container) w.ConfirmPassword("pw");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(Exists(w.Path("exported.sec")));
  QCOMPARE(w.dialogs().Of("yesno").size(), 1u);  // no offer to delete exported.txt
  QCOMPARE(ReadAll(exported), before);
  QCOMPARE(w.LogMessages().back(),
           "Note: " + Q(exported) + " was not plain text; it has been left as it was");
}

// What the desktop's "open with" passes: a document waits for the password
// (Enter in the field opens it), a text file opens at once.
void EditorCommandsTest::fileGivenAtStartOpensOnEnterInThePasswordField() {
  Window w;
  const std::string path = CopyOfHello(w, "diary.sec");
  w[PageControl1]->setCurrentWidget(w[TabSheetLog]);
  w->OpenAtStart(path);
  QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEdit]);
  QCOMPARE(w.LogMessages(), QStringList{Q("Type the password and press Enter to open " + path)});
  QTest::keyClick(w[pwEdit], Qt::Key_Return);  // no password yet: it keeps waiting
  QCOMPARE(w.EditorText(), QString());
  w.TypePassword(kHelloPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  QCOMPARE(w.EditorText(), kHelloText);
  QCOMPARE(w.Title(), SavedTitle(path));
  QTest::keyClick(w[pwEdit], Qt::Key_Return);  // opened once only
  QVERIFY(w.dialogs().Of("yesnocancel").empty());

  Window text;
  const std::string notes = text.Path("notes.txt");
  WriteAll(notes, "plain notes\n");
  text->OpenAtStart(notes);
  QCOMPARE(text.EditorText(), QString("plain notes\n"));
}

// Open before any password: the choice is kept until the password is typed
// and confirmed with Enter, as for a document given at start.
void EditorCommandsTest::documentChosenBeforeThePasswordWaitsForIt() {
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  Open(w, diary);
  QVERIFY(w.dialogs().Of("message").empty());
  QCOMPARE(w.LogMessages(), QStringList{"Type the password and press Enter to open " + Q(diary)});
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w[pwEdit]));
  w.TypePassword(kHelloPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  QCOMPARE(w.EditorText(), QString(kHelloText));
  QCOMPARE(w.Title(), SavedTitle(diary));
}

// A document given at start under a mistyped password is not shown and not
// forgotten: it waits for the corrected password, and once it opens the
// status line says so rather than inviting the password again. The log
// records the open and the save that follows, and never the text or the
// password.
void EditorCommandsTest::mistypedPasswordAtStartWaitsForTheRightOne() {
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  w.TypePassword("mistyped");
  w->OpenAtStart(diary);
  w.dialogs().yesNoAnswers.push_back(false);  // "Show the garbled text anyway?"
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  QCOMPARE(w.EditorText(), QString());
  QCOMPARE(w.Status(), "Type the password and press Enter to open " + Q(diary));
  w.TypePassword(kHelloPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  QCOMPARE(w.EditorText(), QString(kHelloText));
  QCOMPARE(w.Title(), SavedTitle(diary));
  QCOMPARE(w.Status(), "Opened " + Q(diary));
  w.TypeText("more");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QCOMPARE(w.Status(), "File saved as " + Q(diary));
  const QStringList log = w.LogMessages();
  QCOMPARE(log.mid(log.size() - 2),
           QStringList({"Opened " + Q(diary), "File saved as " + Q(diary)}));
  for (const QString& line : log) {
    for (const char* secret : {kHelloPassword, "mistyped", "Hello, World", "more"}) {
      QVERIFY2(!line.contains(secret), qPrintable(line));
    }
  }
}

// A document named relative to the working folder (a start from a terminal)
// is shown, logged and titled by its absolute path.
void EditorCommandsTest::relativePathAtStartIsShownAbsolute() {
  Window w;
  const std::string diary = CopyOfHello(w, "diary.sec");
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(Q(w.Path(""))));
  w->OpenAtStart("./diary.sec");
  QVERIFY(QDir::setCurrent(before));
  QCOMPARE(w.Status(), "Type the password and press Enter to open " + Q(diary));
  w.TypePassword(kHelloPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  QCOMPARE(w.EditorText(), QString(kHelloText));
  QCOMPARE(w.Title(), SavedTitle(diary));
  QCOMPARE(w.Status(), "Opened " + Q(diary));
  QCOMPARE(w->CurrentFileName(), diary);
}

void EditorCommandsTest::unsavedTextIsExplained_data() {
  QTest::addColumn<QString>("ending");  // how the save ends without writing
  QTest::addColumn<QString>("reason");
  QTest::addColumn<QString>("next");
  QTest::newRow("Exit, its folder gone")
      << "exit"
      << "its folder <folder> no longer exists"
      << "The text is still in the window: use Save As to save it somewhere else";
  QTest::newRow("No to replacing")
      << "replace"
      << "was left as it was, as you chose not to replace it"
      << "The text is still in the window: use Save As to save it under another name";
  QTest::newRow("No to a new password")
      << "rekey"
      << "keeps the password it was opened or saved with"
      << "type that password in the password field and save again";
}

// A save that ends without writing says which file, why, and what to do
// next, whatever command asked for it; the text stays in the window,
// changed, and the file on the disk as it was.
void EditorCommandsTest::unsavedTextIsExplained() {
  QFETCH(QString, ending);
  QFETCH(QString, reason);
  QFETCH(QString, next);
  Window w;
  QVERIFY(QDir().mkpath(Q(w.Path("folder"))));
  const std::string folder = w.Path("folder");
  std::string target = folder + "/diary-copy.sec";
  WriteAll(target, ReadAll(Window::Fixture("hello.sec")));
  w.TypePassword(kHelloPassword);
  if (ending == "replace") {
    // A text file saved as a document beside it, where one already is.
    const std::string notes = folder + "/diary-copy.txt";
    WriteAll(notes, "notes");
    Open(w, notes);
    w.dialogs().yesNoAnswers.push_back(false);
    w.ConfirmPassword(kHelloPassword);
  } else {
    Open(w, target);
  }
  w.TypeText("changed");
  const QByteArray before = ReadAll(target);
  if (ending == "rekey") {
    w.TypePassword("another password");
    w.dialogs().yesNoAnswers.push_back(false);
  }
  if (ending == "exit") {
    QVERIFY(QDir(Q(folder)).removeRecursively());
    w.dialogs().yesNoCancelAnswers.push_back(Answer::Yes);
    QVERIFY(!w->close());  // the window stays, with the text
  } else {
    QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  }

  reason.replace("<folder>", Q(folder));
  const QStringList log = w.LogMessages();
  const QString said = log.last();
  QVERIFY2(said.contains(Q(target)) && said.contains(reason) && said.contains(next),
           qPrintable(said));
  if (ending == "exit") {
    const auto errors = w.dialogs().Of("error");
    QCOMPARE(errors.size(), 1u);
    QCOMPARE(Q(errors[0].text),
             "Could not save " + Q(target) + ": " + reason + ".\n\n" + next + ".");
  } else {
    QCOMPARE(log[log.size() - 2], QString("File not saved"));
    QCOMPARE(ReadAll(target), before);
  }
  QCOMPARE(w.Status(), said);
  QVERIFY(w.EditorText().endsWith("changed"));
  QVERIFY(w.Title().endsWith("(modified)"));
}

// The real confirmation: a typed password that differs is typed again in
// the same dialog, which says why; the matching one is taken.
void EditorCommandsTest::confirmationIsTypedAgainInPlace() {
  TPasswordDialog dialog(nullptr, "Confirm password",
                         "Type the password again:", TPasswordDialog::Kind::NewPassword);
  dialog.CheckWith([](const std::string& typed) { return typed == "first"; });
  dialog.show();
  QTest::keyClicks(dialog.pwAgain, "frist");
  QTest::keyClick(dialog.pwAgain, Qt::Key_Return);
  QVERIFY(dialog.isVisible());
  QVERIFY(dialog.lblMismatch->isVisible());
  QCOMPARE(dialog.lblMismatch->text(), QString(kPasswordsDiffer));
  QVERIFY(dialog.pwAgain->text().isEmpty());
  QTest::keyClicks(dialog.pwAgain, "first");
  QTest::keyClick(dialog.pwAgain, Qt::Key_Return);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void EditorCommandsTest::generatedPasswordIsLabelledSo_data() {
  QTest::addColumn<QString>("button");
  QTest::newRow("words") << "btnGenerateWords";
  QTest::newRow("characters") << "btnGenerateCharacters";
}

// Once the field holds a generated password it is no longer one to type
// again: the label says what it holds, OK takes it although it differs from
// the window's, and typing makes it a typed one again.
void EditorCommandsTest::generatedPasswordIsLabelledSo() {
  QFETCH(QString, button);
  if (button == "btnGenerateWords" && quillbox::containers::LoadWordList().empty()) {
    QSKIP("no word list at /usr/share/dict/words (wamerican)");
  }
  TPasswordDialog dialog(nullptr, "Confirm password",
                         "Type the password again:", TPasswordDialog::Kind::NewPassword);
  dialog.CheckWith([](const std::string& typed) { return typed == "first"; });
  dialog.show();
  QTest::keyClicks(dialog.pwAgain, "frist");
  QTest::keyClick(dialog.pwAgain, Qt::Key_Return);
  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  QCOMPARE(dialog.lblPrompt->text(), QString("Generated password (copied; keep it safe):"));
  QVERIFY(!dialog.lblMismatch->isVisible());
  QTest::keyClick(dialog.pwAgain, Qt::Key_Backspace);
  QCOMPARE(dialog.lblPrompt->text(), QString("Type the password again:"));
  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  QTest::keyClick(dialog.pwAgain, Qt::Key_Return);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  dialog.Forget();
  ClearSecretClipboard();
}

QTEST_MAIN(EditorCommandsTest)
#include "editor_commands_test.moc"
