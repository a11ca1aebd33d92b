// Folders and drops in the window: the folder commands, Cancel during a
// batch, and files dropped on the Encrypt / Decrypt tab or on the editor.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "containers/format/file_names.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

namespace {

constexpr const char* kPassword = "correct horse";
// Text long enough for decryption to verify it, so the containers go.
const QByteArray kText = QByteArray("a line of some diary\n").repeated(10);

QMimeData* FileUrls(const std::vector<std::string>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const auto& path : paths) urls << QUrl::fromLocalFile(Q(path));
  data->setUrls(urls);
  return data;
}

// What a file manager's drag does to `target`: enter, then drop. Returns
// whether the drag was accepted when it entered.
bool Drop(QWidget* target, const std::vector<std::string>& paths) {
  std::unique_ptr<QMimeData> data(FileUrls(paths));
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // The drop's work runs once the drag is over, from the event loop.
  QCoreApplication::processEvents();
  return true;
}

std::string Sealed(const std::string& path) {
  return quillbox::containers::ContainerPathFor(path);
}

// A tree with nested folders, odd names and a file encrypted already.
struct Tree {
  explicit Tree(Window& w) : root(w.Path("tree")) {
    std::filesystem::create_directories(root + "/sub folder/ünïcode");
    for (const auto& f : files) WriteAll(root + "/" + f, kText);
  }
  std::string root;
  std::vector<std::string> files = {"a.txt", "-leading dash.md", "sub folder/b c.txt",
                                    "sub folder/ünïcode/d.txt"};
};

}  // namespace

class FolderDropTest : public QObject {
  Q_OBJECT

 private slots:
  void folderRoundTripTwice();
  void encryptingAFolderLeavesTheOpenDocumentAlone();
  void folderCommandsAskFirst_data();
  void folderCommandsAskFirst();
  void cancelStopsAfterTheFileInHand_data();
  void cancelStopsAfterTheFileInHand();
  void secureDeleteFolderAsksOnceAndRemovesTheEmptiedFolders_data();
  void secureDeleteFolderAsksOnceAndRemovesTheEmptiedFolders();
  void dropOnTheFileTab_data();
  void dropOnTheFileTab();
  void itemsFromAContextMenu();
  void theContextMenusCommandIsKept_data();
  void theContextMenusCommandIsKept();
  void filesDroppedBeforeThePasswordWaitForIt();
  void dropOnTheEditor_data();
  void dropOnTheEditor();
  void otherDragsGoToTheEditor();
  void dragOverATabHeaderBringsItForward();
  void aLinkIsALinkHoweverItIsWritten();
  void aNameNeverForgesALogLine();
};

// Encrypting a folder twice does nothing the second time; decrypting it
// restores every file, and the progress bar ends full on each run.
void FolderDropTest::folderRoundTripTwice() {
  Window w;
  Tree tree(w);
  std::filesystem::create_symlink("/etc/hostname", tree.root + "/outside link");
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  for (int run = 0; run < 2; ++run) {
    w.dialogs().folderChoices.push_back(tree.root);
    w.dialogs().choiceAnswers.push_back(0);
    w[MenuEncryptFolder]->trigger();
  }
  for (const auto& f : tree.files) QVERIFY(Exists(Sealed(tree.root + "/" + f)));
  for (const auto& f : tree.files) QVERIFY(!Exists(tree.root + "/" + f));
  QStringList log = w.LogMessages();
  // The link is left alone by policy, not counted as skipped.
  QVERIFY(log.contains("4 encrypted"));
  QVERIFY(log.contains("Leaving " + Q(tree.root) + "/outside link alone: it is a symbolic link"));
  QCOMPARE(log.last(), QString("0 encrypted"));
  QVERIFY(log.contains("4 files in the folders left as they are: encrypted already"));
  QCOMPARE(w.dialogs().Of("folder").front().title, std::string("Encrypt Folder"));

  w.dialogs().folderChoices.push_back(tree.root);
  w.dialogs().choiceAnswers.push_back(0);
  w[MenuDecryptFolder]->trigger();
  for (const auto& f : tree.files) QCOMPARE(ReadAll(tree.root + "/" + f), kText);
  log = w.LogMessages();
  QCOMPARE(log.last(), QString("4 decrypted"));
  QVERIFY(!w[btnCancel]->isVisible());
  QVERIFY(w[btnDecryptFiles]->isEnabled());
}

// The file the editor has open is not encrypted under it: the batch leaves
// it alone and says so, and does everything else.
void FolderDropTest::encryptingAFolderLeavesTheOpenDocumentAlone() {
  Window w;
  Tree tree(w);
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{tree.root + "/a.txt"}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  w.dialogs().folderChoices.push_back(tree.root);
  w.dialogs().choiceAnswers.push_back(0);
  w[MenuEncryptFolder]->trigger();
  QCOMPARE(ReadAll(tree.root + "/a.txt"), kText);
  for (std::size_t i = 1; i < tree.files.size(); ++i) {
    QVERIFY(Exists(Sealed(tree.root + "/" + tree.files[i])));
  }
  const QStringList log = w.LogMessages();
  QVERIFY(log.contains("Leaving " + Q(tree.root) +
                       "/a.txt alone: it is the document open in the editor"));
  QCOMPARE(log.last(), QString("3 encrypted"));
}

// A folder chosen (even by a bare Enter in the chooser) is worked on only
// after a question that names it and what it holds; closing the question or
// Enter leaves every file as it was.
void FolderDropTest::folderCommandsAskFirst_data() {
  QTest::addColumn<bool>("encrypt");
  QTest::addColumn<bool>("confirmed");
  QTest::newRow("Encrypt Folder, Cancel") << true << false;
  QTest::newRow("Encrypt Folder, Encrypt") << true << true;
  QTest::newRow("Decrypt Folder, Cancel") << false << false;
}

void FolderDropTest::folderCommandsAskFirst() {
  QFETCH(bool, encrypt);
  QFETCH(bool, confirmed);
  Window w;
  Tree tree(w);
  w.TypePassword(kPassword);
  if (!encrypt) {
    w.ConfirmPassword(kPassword);
    w.dialogs().folderChoices.push_back(tree.root);
    w.dialogs().choiceAnswers.push_back(0);
    w[MenuEncryptFolder]->trigger();
  }
  const std::string sample = tree.root + "/" + tree.files[0];
  QVERIFY(Exists(sample) == encrypt);
  w.ConfirmPassword(kPassword);
  w.dialogs().folderChoices.push_back(tree.root);
  if (confirmed) w.dialogs().choiceAnswers.push_back(0);
  (encrypt ? w[MenuEncryptFolder] : w[MenuDecryptFolder])->trigger();

  const auto questions = w.dialogs().Of("choose");
  QVERIFY(!questions.empty());
  const std::string verb = encrypt ? "Encrypt" : "Decrypt";
  QCOMPARE(questions.back().text,
           verb + " the folder " + tree.root + "?\n\n4 " + (encrypt ? "files" : "encrypted files") +
               " in it and its 2 subfolders will be " +
               (encrypt ? "encrypted, each replacing its plain file." : "decrypted."));
  QCOMPARE(questions.back().title, "&" + verb);
  QCOMPARE(Exists(sample), encrypt != confirmed);
  if (!confirmed) QCOMPARE(w.LogMessages().last(), Q(verb + " Folder cancelled"));
}

void FolderDropTest::cancelStopsAfterTheFileInHand_data() {
  QTest::addColumn<bool>("escape");
  QTest::addColumn<bool>("findBarOpen");  // Escape would also close it
  QTest::newRow("Cancel button") << false << false;
  QTest::newRow("Esc") << true << false;
  QTest::newRow("Esc, find bar open") << true << true;
}

void FolderDropTest::cancelStopsAfterTheFileInHand() {
  QFETCH(bool, escape);
  QFETCH(bool, findBarOpen);
  Window w;
  Tree tree(w);
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  w.dialogs().folderChoices.push_back(tree.root);
  w.dialogs().choiceAnswers.push_back(0);
  w.form().show();
  QVERIFY(QTest::qWaitForWindowActive(&w.form()));
  if (findBarOpen) {
    w[actFind]->trigger();
    QVERIFY(w[actFindClose]->isEnabled());
  }
  bool cancelShown = false;
  // Runs while the first file is in hand.
  w.WhenLogged("Encrypting ", [&] {
    cancelShown = w[btnCancel]->isVisible() && w[btnCancel]->isEnabled();
    if (escape) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr ? focus : &w.form(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(w[btnCancel], Qt::LeftButton);
    }
  });
  w[MenuEncryptFolder]->trigger();
  QVERIFY(cancelShown);
  int encrypted = 0;
  for (const auto& f : tree.files) encrypted += Exists(Sealed(tree.root + "/" + f));
  QCOMPARE(encrypted, 1);
  const QStringList log = w.LogMessages();
  QCOMPARE(log.mid(log.size() - 3),
           QStringList({"Stopping after the current file",
                        "Cancelled: stopped after the file in progress; 3 files not reached, left "
                        "as they are",
                        "1 encrypted"}));
  QVERIFY(!w[btnCancel]->isVisible());
  QVERIFY(!w[actCancel]->isEnabled());
  QCOMPARE(w[actFindClose]->isEnabled(), findBarOpen);
  QVERIFY(w[btnEncrypt]->isEnabled());
}

void FolderDropTest::secureDeleteFolderAsksOnceAndRemovesTheEmptiedFolders_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("Yes") << true;
  QTest::newRow("No") << false;
}

void FolderDropTest::secureDeleteFolderAsksOnceAndRemovesTheEmptiedFolders() {
  QFETCH(bool, yes);
  Window w;
  Tree tree(w);
  // A file of the folder is open in the editor: the question says so.
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{tree.root + "/a.txt"}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  QCOMPARE(w.EditorText(), Q(std::string(kText.constData(), kText.size())));
  w.dialogs().folderChoices.push_back(tree.root);
  w.dialogs().choiceAnswers.push_back(yes ? std::optional<std::size_t>(0) : std::nullopt);
  w[MenuSecureDeleteFolder]->trigger();
  const auto asked = w.dialogs().Of("choose");
  QCOMPARE(asked.size(), 1u);
  QCOMPARE(asked[0].text, "Securely delete the folder " + tree.root +
                              "?\n\n4 files will be overwritten and deleted for good, and the "
                              "folders left empty removed.\n\nThe document open in the editor, "
                              "a.txt, is among them.");
  QCOMPARE(asked[0].title, std::string("&Delete"));
  QCOMPARE(Exists(tree.root), !yes);
  for (const auto& f : tree.files) QCOMPARE(Exists(tree.root + "/" + f), !yes);
  const QStringList log = w.LogMessages();
  if (!yes) {
    QCOMPARE(log.last(), QString("secure delete canceled"));
    return;
  }
  QVERIFY(log.contains("Removed folder " + Q(tree.root) + "/sub folder/ünïcode"));
  QCOMPARE(log.mid(log.size() - 2), QStringList({"4 files deleted", "4 deleted"}));
}

void FolderDropTest::dropOnTheFileTab_data() {
  QTest::addColumn<QStringList>("names");  // what is dropped; "tree" is the folder
  QTest::addColumn<int>("answer");         // the button chosen; -1 cancels
  QTest::addColumn<QString>("buttons");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QStringList>("afterwards");  // the files there after the drop
  const QString mixed =
      "The 2 items dropped hold 1 encrypted file and 1 file not encrypted. Encrypt the 1 file, "
      "or decrypt the 1 encrypted file?";
  const QStringList untouched = {"p1.txt",     "p2.txt",      "s1.gkg.sec",
                                 "s2.gkg.sec", "tree/t1.txt", "tree/t2.txt"};
  QTest::newRow("plain files: encrypt") << QStringList{"p1.txt", "p2.txt"} << 0 << "&Encrypt"
                                        << "Encrypt 2 files (the 2 items dropped)?"
                                        << QStringList{"p1.gkg.sec", "p2.gkg.sec",  "s1.gkg.sec",
                                                       "s2.gkg.sec", "tree/t1.txt", "tree/t2.txt"};
  QTest::newRow("a folder of plain files: encrypt")
      << QStringList{"tree"} << 0 << "&Encrypt"
      << "Encrypt 2 files (the item dropped)?"
      << QStringList{"p1.txt",     "p2.txt",          "s1.gkg.sec",
                     "s2.gkg.sec", "tree/t1.gkg.sec", "tree/t2.gkg.sec"};
  QTest::newRow("containers: decrypt")
      << QStringList{"s1.gkg.sec", "s2.gkg.sec"} << 0 << "&Decrypt"
      << "Decrypt 2 encrypted files (the 2 items dropped)?"
      << QStringList{"p1.txt", "p2.txt", "s1.txt", "s2.txt", "tree/t1.txt", "tree/t2.txt"};
  QTest::newRow("mixed: decrypt chosen")
      << QStringList{"p1.txt", "s1.gkg.sec"} << 1 << "&Encrypt|&Decrypt" << mixed
      << QStringList{"p1.txt", "p2.txt", "s1.txt", "s2.gkg.sec", "tree/t1.txt", "tree/t2.txt"};
  QTest::newRow("mixed: cancelled")
      << QStringList{"p1.txt", "s1.gkg.sec"} << -1 << "&Encrypt|&Decrypt" << mixed << untouched;
  QTest::newRow("plain files: cancelled") << QStringList{"p1.txt"} << -1 << "&Encrypt"
                                          << "Encrypt 1 file (the item dropped)?" << untouched;
}

// A drop asks what it will do, then runs the same batch (with the same
// password questions) as the buttons.
void FolderDropTest::dropOnTheFileTab() {
  QFETCH(QStringList, names);
  QFETCH(int, answer);
  QFETCH(QString, buttons);
  QFETCH(QString, question);
  QFETCH(QStringList, afterwards);
  Window w;
  std::filesystem::create_directories(w.Path("tree"));
  for (const char* p : {"p1.txt", "p2.txt", "tree/t1.txt", "tree/t2.txt"}) {
    WriteAll(w.Path(p), kText);
  }
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  for (const char* s : {"s1.txt", "s2.txt"}) {
    w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{w.Path(s)}, {}});
    WriteAll(w.Path(s), kText);
    w[btnEncrypt]->click();
  }
  std::vector<std::string> dropped;
  for (const QString& name : names) dropped.push_back(w.Path(name));
  if (answer >= 0) w.dialogs().choiceAnswers.push_back(static_cast<std::size_t>(answer));
  QVERIFY(Drop(w[TabSheetEncrypt], dropped));

  QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEncrypt]);
  const auto asked = w.dialogs().Of("choose");
  QCOMPARE(asked.size(), 1u);
  QCOMPARE(Q(asked[0].text), question);
  QCOMPARE(Q(asked[0].title), buttons);
  QStringList there;
  for (const auto& e : std::filesystem::recursive_directory_iterator(w.Path(""))) {
    if (e.is_regular_file()) {
      there << Q(std::filesystem::relative(e.path(), w.Path("")).string());
    }
  }
  there.sort();
  QCOMPARE(there, afterwards);
}

// Files dropped before any password are not forgotten: once the password is
// typed and confirmed with Enter, the command chosen for them runs.
void FolderDropTest::filesDroppedBeforeThePasswordWaitForIt() {
  Window w;
  const std::string file = w.Path("p1.txt");
  WriteAll(file, kText);
  w.dialogs().choiceAnswers.push_back(0);
  QVERIFY(Drop(w[TabSheetEncrypt], {file}));
  QVERIFY(w.dialogs().Of("message").empty());
  QCOMPARE(w.LogMessages().last(), QString("Type the password and press Enter to encrypt the "
                                           "item dropped"));
  QVERIFY(Exists(file));
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  QVERIFY(!Exists(file));
  QVERIFY(Exists(Sealed(file)));
  QCOMPARE(w.LogMessages().last(), QString("1 encrypted"));
}

void FolderDropTest::dropOnTheEditor_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("saveAnswer");  // the answer to "save changes?"
  QTest::addColumn<bool>("opened");
  QTest::newRow("text file, changes dropped") << "notes.txt" << int(Answer::No) << true;
  QTest::newRow("text file, cancelled") << "notes.txt" << int(Answer::Cancel) << false;
  QTest::newRow("document") << "diary.sec" << int(Answer::No) << true;
}

// As Open does: unsaved changes are asked about first, and Cancel keeps them.
void FolderDropTest::dropOnTheEditor() {
  QFETCH(QString, name);
  QFETCH(int, saveAnswer);
  QFETCH(bool, opened);
  Window w;
  const std::string path = w.Path(name);
  w.TypePassword(kPassword);
  if (name.endsWith(".sec")) {
    w.TypeText("secret words");
    w.ConfirmPassword(kPassword);
    w.dialogs().saveChoices.push_back(path);
    w[MenuSaveAs]->trigger();
    QVERIFY(Exists(path));
    w[btnNew]->click();
  } else {
    WriteAll(path, "from the file");
  }
  w.TypeText("unsaved");
  w.dialogs().yesNoCancelAnswers.push_back(static_cast<Answer>(saveAnswer));
  QVERIFY(Drop(w[MemoEditor]->viewport(), {path}));
  QCOMPARE(w.dialogs().Of("yesnocancel").size(), 1u);
  const QString expected = name.endsWith(".sec") ? "secret words" : "from the file";
  QCOMPARE(w.EditorText(), opened ? expected : QString("unsaved"));
}

// Text dragged within the editor (or from another program) is no file drop.
void FolderDropTest::otherDragsGoToTheEditor() {
  Window w;
  QMimeData data;
  data.setText("plain words");
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w[TabSheetEncrypt], &enter);
  QVERIFY(!enter.isAccepted());
  QMimeData web;
  web.setUrls({QUrl("https://example.org/x.sec")});
  QDragEnterEvent webEnter(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w[TabSheetEncrypt], &webEnter);
  QVERIFY(!webEnter.isAccepted());
  QVERIFY(w.dialogs().shown.empty());
}

void FolderDropTest::dragOverATabHeaderBringsItForward() {
  Window w;
  QTabBar* tabs = w[PageControl1]->tabBar();
  std::unique_ptr<QMimeData> data(FileUrls({w.Path("x.txt")}));
  QCOMPARE(w[PageControl1]->currentIndex(), 0);
  QDragEnterEvent enter(tabs->tabRect(1).center(), Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(tabs, &enter);
  QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEncrypt]);
  QDragMoveEvent move(tabs->tabRect(0).center(), Qt::CopyAction, data.get(), Qt::LeftButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(tabs, &move);
  QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEdit]);
}

// `quillbox --encrypt ITEMS` from a file manager: the drop's question, with
// the items called chosen, and nothing done before the password is typed.
void FolderDropTest::itemsFromAContextMenu() {
  Window w;
  std::filesystem::create_directories(w.Path("tree"));
  for (const char* p : {"p1.txt", "tree/t1.txt", "tree/t2.txt"}) WriteAll(w.Path(p), kText);
  w.dialogs().choiceAnswers.push_back(0);
  w->FilesChosen({w.Path("p1.txt"), w.Path("tree")}, true);
  const auto asked = w.dialogs().Of("choose");
  QCOMPARE(asked.size(), 1u);
  QCOMPARE(Q(asked[0].text), QString("Encrypt 3 files (the 2 items chosen)?"));
  QVERIFY(std::filesystem::exists(w.Path("p1.txt")));  // waits for the password
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  for (const char* c : {"p1.gkg.sec", "tree/t1.gkg.sec", "tree/t2.gkg.sec"}) {
    QVERIFY2(std::filesystem::exists(w.Path(c)), c);
  }
  QVERIFY(!std::filesystem::exists(w.Path("p1.txt")));
}

void FolderDropTest::theContextMenusCommandIsKept_data() {
  QTest::addColumn<bool>("encrypt");
  QTest::addColumn<bool>("withPlainFile");
  QTest::addColumn<QString>("asked");  // empty: nothing to do, nothing asked
  QTest::newRow("encrypt a container") << true << false << "";
  QTest::newRow("encrypt a mix")
      << true << true << "Encrypt 1 file (the 2 items chosen)? 1 encrypted file is left as it is.";
  QTest::newRow("decrypt a mix") << false << true
                                 << "Decrypt 1 encrypted file (the 2 items chosen)? 1 file not "
                                    "encrypted is left as it is.";
}

// `quillbox --encrypt` or `--decrypt` from a file manager: the command chosen
// there is the one asked about and run, whatever the items hold; the files it
// is not for are counted in the question and left alone, each with its line.
void FolderDropTest::theContextMenusCommandIsKept() {
  QFETCH(bool, encrypt);
  QFETCH(bool, withPlainFile);
  QFETCH(QString, asked);
  Window w;
  const std::string container = w.Path("report.cqs.sec");
  const std::string plain = w.Path("p1.txt");
  WriteAll(container, ReadAll(Window::Fixture("report.cqs.sec")));
  std::vector<std::string> items = {container};
  if (withPlainFile) {
    WriteAll(plain, kText);
    items.insert(items.begin(), plain);
  }
  w.dialogs().choiceAnswers.push_back(0);
  w->FilesChosen(items, encrypt);
  const auto questions = w.dialogs().Of("choose");
  if (asked.isEmpty()) {
    QVERIFY(questions.empty());
    QCOMPARE(w.LogMessages().back(),
             QString("Nothing to encrypt: the item chosen holds only encrypted files, left as "
                     "they are"));
    return;
  }
  QCOMPARE(questions.size(), 1u);
  QCOMPARE(Q(questions[0].text), asked);
  QCOMPARE(questions[0].title, std::string(encrypt ? "&Encrypt" : "&Decrypt"));
  w.TypePassword(kPassword);
  if (encrypt) w.ConfirmPassword(kPassword);
  QTest::keyClick(w[pwEdit], Qt::Key_Return);
  const QStringList log = w.LogMessages();
  if (encrypt) {
    QVERIFY(Exists(Sealed(plain)));
    QCOMPARE(ReadAll(container), ReadAll(Window::Fixture("report.cqs.sec")));
    QVERIFY(log.contains("Skipping encryption of report.cqs.sec"));
  } else {
    QCOMPARE(ReadAll(plain), kText);
    QVERIFY(Exists(w.Path("report.pdf")));
    QVERIFY(log.contains("Skipping decryption of unencrypted file [" + Q(plain) + "]"));
  }
}

// A link chosen or dropped is that link, with a trailing slash or "/." too:
// the batch leaves it alone with its line and never reaches the folder it
// points to.
void FolderDropTest::aLinkIsALinkHoweverItIsWritten() {
  for (const char* written : {"link/", "link/.", "link/./", "dropped link/"}) {
    Window w;
    const std::string name = written[0] == 'd' ? written + 8 : written;
    std::filesystem::create_directories(w.Path("target"));
    WriteAll(w.Path("target/a.txt"), kText);
    std::filesystem::create_directory_symlink(w.Path("target"), w.Path("link"));
    w.TypePassword(kPassword);
    w.ConfirmPassword(kPassword);
    w.dialogs().choiceAnswers.push_back(0);
    if (written[0] == 'd') {
      QVERIFY(Drop(w[TabSheetEncrypt], {w.Path(Q(name))}));
    } else {
      w->FilesChosen({w.Path(Q(name))}, true);
    }
    QVERIFY2(w.LogMessages().contains("Skipping symbolic link " + Q(w.Path("link"))), written);
    QVERIFY2(std::filesystem::exists(w.Path("target/a.txt")), written);
    QVERIFY2(!std::filesystem::exists(w.Path("target/a.gkg.sec")), written);
    QVERIFY2(std::filesystem::is_symlink(w.Path("link")), written);
  }
}

// A file name may hold any byte but "/": in the Log and the status bar its
// line breaks and other controls are shown escaped, never as lines of their
// own that look like the program's.
void FolderDropTest::aNameNeverForgesALogLine() {
  Window w;
  const std::string forged = "0 encrypted, 0 skipped, 0 kept unverified, 99 failed";
  const std::string name = "x\n00:00:00 - " + forged + "\xE2\x80\xA8\x1b[2Ky.txt";
  const QString shown = "x\\n00:00:00 - " + Q(forged) + "\\u2028\\x1b[2Ky";
  WriteAll(w.Path(Q(name)), kText);
  w.TypePassword(kPassword);
  w.ConfirmPassword(kPassword);
  w.dialogs().choiceAnswers.push_back(0);
  w->FilesChosen({w.Path(Q(name))}, true);
  QVERIFY(std::filesystem::exists(Sealed(w.Path(Q(name)))));
  const QStringList messages = w.LogMessages();
  QVERIFY(!messages.contains(Q(forged)));
  QCOMPARE(messages.filter(shown).size(), 1);
  QCOMPARE(messages.last(), QString("1 encrypted"));
  w->Log("Skipping " + name);
  QCOMPARE(w.Status(), "Skipping " + shown + ".txt");
  QCOMPARE(w.LogMessages().last(), "Skipping " + shown + ".txt");
}

QTEST_MAIN(FolderDropTest)
#include "folder_drop_test.moc"
