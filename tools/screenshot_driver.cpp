// Puts the real window through a few states and saves a PNG of each, for the
// README and for looking at the window without a desktop. Run by
// scripts/screenshot under a virtual X server:
//
//   quillbox_screenshot OUTPUT_FOLDER
//
// Writes editor.png (a document in the editor), quit-question.png (the
// question Ctrl+Q asks about unsaved changes), encrypting.png (a batch half
// way), log.png (the batches' log, ending with a summary line),
// wrong-password.png (the question before a document that did not decode
// cleanly is shown), about.png (the About window over the main window),
// encrypt-minimum.png (the Encrypt / Decrypt tab at the window's minimum
// size), rekey-question.png (the question before the open document is saved
// under another password), folder-question.png (the question before Encrypt
// Folder), folder-encrypting.png (a folder being encrypted), drop.png (files
// dragged over the Encrypt / Decrypt tab), locked.png (the locked window
// after a wrong password), locked-without-password.png (a lock taken with an
// empty password field) and find-bar.png (the find bar with its replace
// row, a match selected), password-weak.png (the confirmation of a new
// password with its strength bar, a weak one typed) and
// password-generated.png (the same after Generate Words), and
// opening-large.png (a large document's first lines shown while the rest of
// it follows); and the file manager's dialog, the main window hidden:
// fm-encrypt.png (three files, the password typed twice, hidden names on,
// the strength words for both), fm-encrypting.png (its run half way),
// fm-result.png (its result) and fm-decrypt.png (a file container named at
// start, its password typed); busy-saving.png and busy-opening.png (the
// status line and the title while a large document is saved and opened)
// and password-retype.png (the confirmation asking again after the two
// passwords differed); menu-file.png, menu-edit.png and menu-view.png
// (each menu open), dark-encrypt-chooser.png and dark-folder-chooser.png
// (the window in a dark theme with the Encrypt Files and the Encrypt
// Folder chooser over it), locked-document.png (a lock taken after a slip
// in the password field, naming the document whose password opens it too)
// and locked-close-question.png (Close on that lock panel with unsaved
// changes). The questions are
// the program's real boxes, answered with Escape.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <functional>

#include "app/about_form.h"
#include "app/batch/batch_dialog.h"
#include "app/batch/batch_part.h"
#include "app/common/secret_clipboard.h"
#include "app/dialogs/qt_dialogs.h"
#include "app/dialogs/scripted_dialogs.h"
#include "app/editor/editor_part.h"
#include "app/editor/find_bar.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_part.h"
#include "app/main_form.h"

using quillbox::app::Answer;
using quillbox::app::ClearSecretClipboard;
using quillbox::app::QtDialogs;
using quillbox::app::ScriptedDialogs;
using quillbox::app::TMainForm;

namespace {

constexpr const char* kPassword = "correct horse";

constexpr const char* kNote =
    "Spare key: in the blue box on the top shelf\n"
    "Bank: call on Tuesday about the standing order\n"
    "Wi-Fi at the cabin: see the card behind the door\n"
    "\n"
    "Ideas for the garden:\n"
    "  - move the herbs to the sunny corner\n"
    "  - a bench under the apple tree\n";

void Settle(int milliseconds = 300) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// What is on the screen over the given windows (their union); a rendering of
// the first one when the screen cannot be read.
bool Save(const QString& path, const QList<QWidget*>& windows) {
  QRect area;
  for (QWidget* w : windows) area |= w->frameGeometry();
  QPixmap shot;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  }
  if (shot.isNull()) shot = windows.front()->grab();
  const bool saved = shot.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Scripted answers, except that the next question can be armed to show the
// real box: it is photographed over the main window and then answered with
// Escape (Cancel, or No).
class ShootingDialogs : public ScriptedDialogs {
 public:
  // `prepare` acts on the box before it is photographed (types into it).
  void Arm(QWidget* window, const QString& path, bool* ok,
           std::function<void(QWidget*)> prepare = nullptr) {
    window_ = window;
    path_ = path;
    ok_ = ok;
    shot_ = false;
    prepare_ = std::move(prepare);
  }
  // Whether the armed question came; disarms.
  bool Shot() {
    if (!shot_) std::printf("FAILED %s: the question did not come\n", qPrintable(path_));
    path_.clear();
    return shot_;
  }

  Answer AskYesNoCancel(const std::string& text) override {
    if (path_.isEmpty()) return ScriptedDialogs::AskYesNoCancel(text);
    shot_ = true;
    ShootWhenShown();
    return QtDialogs(window_).AskYesNoCancel(text);
  }
  bool AskYesNo(const std::string& title, const std::string& text) override {
    if (path_.isEmpty()) return ScriptedDialogs::AskYesNo(title, text);
    shot_ = true;
    ShootWhenShown();
    return QtDialogs(window_).AskYesNo(title, text);
  }
  std::optional<quillbox::app::ConfirmedAnswer> ConfirmPassword(
      const std::string& title, const std::string& prompt,
      const quillbox::app::PasswordCheck& matches) override {
    if (path_.isEmpty()) return ScriptedDialogs::ConfirmPassword(title, prompt, matches);
    shot_ = true;
    ShootWhenShown();
    return QtDialogs(window_).ConfirmPassword(title, prompt, matches);
  }
  std::optional<std::size_t> Choose(const std::string& text,
                                    const std::vector<std::string>& choices) override {
    if (path_.isEmpty()) return ScriptedDialogs::Choose(text, choices);
    shot_ = true;
    ShootWhenShown();
    return QtDialogs(window_).Choose(text, choices);
  }

 private:
  void ShootWhenShown() {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [this, poll] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || !box->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      if (prepare_) prepare_(box);
      Settle();
      *ok_ &= Save(path_, {window_, box});
      path_.clear();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    poll->start();
  }

  QWidget* window_ = nullptr;
  QString path_;
  bool* ok_ = nullptr;
  bool shot_ = false;
  std::function<void(QWidget*)> prepare_;
};

// Starts a batch with `start` and saves the window once the progress bar
// has reached `percent`; true when that happened and the shot was saved.
// The batch runs on a worker and may end before a grab queued behind its
// progress came, so the window is painted and grabbed at once.
bool ShootDuringRun(TMainForm& form, int percent, const QString& path,
                    const std::function<void()>& start) {
  bool grabbed = false;
  bool saved = false;
  const auto connection =
      QObject::connect(form.Batch().ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        if (grabbed || value < percent) return;
        grabbed = true;
        form.repaint();
        saved = Save(path, {&form});
      });
  start();
  QObject::disconnect(connection);
  return grabbed && saved;
}

// The file manager's dialog for encryption (before, during and after its
// run) and for a file container named at start, the main window hidden.
bool ShootFileManagerDialog(TMainForm& form, const QDir& out, const QString& folder) {
  using quillbox::app::TBatchDialog;
  form.hide();
  bool ok = true;
  QDir(folder).mkdir("fm");
  const QString fm = folder + "/fm";
  std::vector<std::string> files;
  for (const char* name : {"holiday-video.mp4", "tax-return-2023.pdf", "passport-scan.jpg"}) {
    WriteFile(fm + "/" + name, QByteArray(60 * 1024 * 1024, 'v'));
    files.push_back((fm + "/" + name).toStdString());
  }
  {
    TBatchDialog dialog(form.Batch(), files, true);
    dialog.show();
    Settle();
    QTest::keyClicks(dialog.pwFirst, "correct horse battery staple");
    QTest::keyClicks(dialog.pwSecond, "correct horse battery staple");
    dialog.chkEncryptFileNames->click();
    Settle();
    ok &= Save(out.filePath("fm-encrypt.png"), {&dialog});
    bool grabbed = false;
    QObject context;
    QObject::connect(dialog.ProgressBar1, &QProgressBar::valueChanged, &context, [&](int value) {
      if (grabbed || value < 30) return;
      grabbed = true;
      // At once: a pause would let the run reach its end first.
      QTimer::singleShot(0, &context, [&] {
        dialog.repaint();
        ok &= Save(out.filePath("fm-encrypting.png"), {&dialog});
      });
    });
    dialog.btnStart->click();
    if (!grabbed) std::printf("FAILED fm-encrypting.png: the run ended before half way\n");
    ok &= grabbed;
    Settle();
    ok &= Save(out.filePath("fm-result.png"), {&dialog});
  }
  const QString report = fm + "/report.gkg.sec";
  WriteFile(fm + "/report.txt", "Quarterly figures\n");
  {
    TBatchDialog encrypt(form.Batch(), {(fm + "/report.txt").toStdString()}, true);
    encrypt.pwFirst->setText(kPassword);
    encrypt.pwSecond->setText(kPassword);
    encrypt.btnStart->click();
  }
  TBatchDialog dialog(form.Batch(), {report.toStdString()}, false);
  dialog.show();
  Settle();
  QTest::keyClicks(dialog.pwFirst, kPassword);
  Settle();
  ok &= QFile::exists(report) && Save(out.filePath("fm-decrypt.png"), {&dialog});
  // The window comes back for the shots after these.
  dialog.close();
  form.show();
  Settle();
  return ok;
}

// Polls the window while `start` runs and saves it the first time `ready`
// holds; true when that happened and the shot was saved.
bool ShootWhen(TMainForm& form, const QString& path, const std::function<bool()>& ready,
               const std::function<void()>& start) {
  bool grabbed = false;
  bool saved = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (grabbed || !ready()) return;
    grabbed = true;
    Settle(100);
    saved = Save(path, {&form});
  });
  poll.start();
  start();
  poll.stop();
  if (!grabbed) std::printf("FAILED %s: the moment did not come\n", qPrintable(path));
  return grabbed && saved;
}

// Busy and done: the large text in the editor saved under a new name and
// opened again, each photographed while its status line and bar show; then
// a mistyped confirmation, asked again in the same dialog.
bool ShootBusyAndDone(TMainForm& form, ShootingDialogs& dialogs, const QDir& out,
                      const QTemporaryDir& work) {
  bool ok = true;
  auto* bar = form.findChild<QProgressBar*>("StatusProgress");
  const auto barShows = [&form, bar] { return form.Busy() && bar != nullptr && bar->isVisible(); };
  form.PageControl1->setCurrentWidget(form.Editor().TabSheetEdit);
  form.pwEdit->setText(kPassword);
  const std::string diary = work.filePath("diary.sec").toStdString();
  dialogs.saveChoices.push_back(diary);
  ok &= ShootWhen(form, out.filePath("busy-saving.png"), barShows,
                  [&form] { form.Action("MenuSaveAs")->trigger(); });
  form.Editor().btnNew->click();
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{{diary}, {}});
  const auto shownInPart = [&] {
    return barShows() && form.Editor().MemoEditor->document()->blockCount() > 1;
  };
  ok &= ShootWhen(form, out.filePath("busy-opening.png"), shownInPart,
                  [&form] { form.Editor().btnOpenEditor->click(); });

  form.PageControl1->setCurrentWidget(form.Batch().TabSheetEncrypt);
  form.pwEdit->setText("blue fence at dawn");
  const std::string plain = work.filePath("shopping-list.txt").toStdString();
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{{plain}, {}});
  dialogs.Arm(&form, out.filePath("password-retype.png"), &ok, [](QWidget* box) {
    auto* field = box->findChild<QLineEdit*>("pwAgain");
    QTest::keyClicks(field, "blue fense at dawn");
    QTest::keyClick(field, Qt::Key_Return);
  });
  form.Batch().btnEncrypt->click();
  ok &= dialogs.Shot() && QFile::exists(QString::fromStdString(plain));
  return ok;
}

// The lock that knows the document: household.sec opened with its password,
// changed, the field then mistyped and the window locked. The panel names the
// document; Close asks its one question, answered with Escape; the
// document's password then unlocks.
bool ShootLockKnowsTheDocument(TMainForm& form, ShootingDialogs& dialogs, const QDir& out,
                               const QString& document) {
  bool ok = true;
  form.PageControl1->setCurrentWidget(form.Editor().TabSheetEdit);
  form.pwEdit->setText(kPassword);
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{{document.toStdString()}, {}});
  form.Editor().btnOpenEditor->click();
  form.Editor().MemoEditor->appendPlainText("  - ask about the old fence");
  form.pwEdit->setText("correct hrose");
  form.Action("mnuLock")->trigger();
  Settle();
  ok &= form.Locked() && Save(out.filePath("locked-document.png"), {&form});
  dialogs.Arm(&form, out.filePath("locked-close-question.png"), &ok);
  form.LockPart().LockPanel->btnLockClose->click();
  ok &= dialogs.Shot() && form.isVisible() && form.Locked();
  form.LockPart().LockPanel->edUnlockPassword->setText(kPassword);
  form.LockPart().LockPanel->btnUnlock->click();
  return ok && !form.Locked() && form.Editor().MemoEditor->document()->isModified();
}

}  // namespace

// Each menu open, then the window in a dark Fusion theme with the Encrypt
// Files and the Encrypt Folder chooser over it; the theme is undone after.
bool ShootMenusAndChoosers(TMainForm& form, ScriptedDialogs& dialogs, const QDir& out,
                           const QString& folder) {
  bool ok = true;
  for (const auto& [menu, name] :
       {std::pair{form.MenuFile, "menu-file.png"}, std::pair{form.MenuEdit, "menu-edit.png"},
        std::pair{form.MenuView, "menu-view.png"}}) {
    form.MainMenu1->setActiveAction(menu->menuAction());
    Settle();
    ok &= menu->isVisible() && Save(out.filePath(name), {&form, menu});
    menu->hide();
  }

  const QString oldStyle = QApplication::style()->name();
  QApplication::setStyle("Fusion");
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
  dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::ToolTipBase, QColor(0x23, 0x23, 0x23));
  dark.setColor(QPalette::ToolTipText, Qt::white);
  dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
  form.setPalette(dark);
  const auto shootChooser = [&](const char* name, const std::function<void()>& show) {
    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      poll.stop();
      box->setDirectory(folder);
      Settle();
      saved = Save(out.filePath(name), {&form, box});
      box->reject();
    });
    poll.start();
    show();
    return saved;
  };
  // The chooser as Encrypt Files sets it up.
  form.PageControl1->setCurrentWidget(form.Batch().TabSheetEncrypt);
  dialogs.openChoices.push_back(std::nullopt);
  form.Batch().btnEncrypt->click();
  quillbox::app::FileDialogSettings settings = dialogs.Of("open").back().dialog;
  ok &= shootChooser("dark-encrypt-chooser.png", [&] { QtDialogs(&form).ExecuteOpen(settings); });
  ok &= shootChooser("dark-folder-chooser.png",
                     [&] { QtDialogs(&form).ChooseFolder("Encrypt Folder"); });
  form.setPalette(QPalette());
  QApplication::setStyle(oldStyle);
  return ok;
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QTemporaryDir work;
  bool ok = work.isValid();

  auto owned = std::make_unique<ShootingDialogs>();
  ShootingDialogs& dialogs = *owned;
  TMainForm form(std::move(owned));
  form.show();
  // Keys reach the window's shortcuts only while it is the active one.
  form.activateWindow();
  ok &= QTest::qWaitForWindowActive(&form);
  Settle();

  // A document, saved and then changed.
  form.pwEdit->setText(kPassword);
  form.SetEditorText(kNote);
  dialogs.saveChoices.push_back(work.filePath("household.sec").toStdString());
  dialogs.passwordAnswers.push_back(kPassword);
  form.Editor().btnSaveEditor->click();
  form.Editor().MemoEditor->appendPlainText("  - ask about the old fence");
  Settle();
  ok &= Save(out.filePath("editor.png"), {&form});

  // Ctrl+Q with those changes unsaved: the question, then Cancel.
  dialogs.Arm(&form, out.filePath("quit-question.png"), &ok);
  QTest::keyClick(form.Editor().MemoEditor, Qt::Key_Q, Qt::ControlModifier);
  ok &= dialogs.Shot() && form.isVisible();
  // Without a window manager nothing makes the window active again after the
  // box, so the rest clicks rather than types.
  form.Editor().btnSaveEditor->click();
  ok &= !form.Editor().MemoEditor->document()->isModified();

  // A batch: grabbed while it runs, then its log.
  std::vector<std::string> files;
  for (const char* name : {"holiday-photos.tar", "tax-return-2023.pdf", "passport-scan.jpg"}) {
    files.push_back(work.filePath(name).toStdString());
    WriteFile(work.filePath(name), QByteArray(300000, 'q'));
  }
  form.PageControl1->setCurrentWidget(form.Batch().TabSheetEncrypt);
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{files, {}});
  ok &= ShootDuringRun(form, 50, out.filePath("encrypting.png"),
                       [&] { form.Batch().btnEncrypt->click(); });
  // Two containers and a file that is none, which the summary counts as skipped.
  WriteFile(work.filePath("shopping-list.txt"), "milk, eggs");
  std::vector<std::string> containers;
  for (const char* name :
       {"holiday-photos.gne.sec", "tax-return-2023.cqs.sec", "shopping-list.txt"}) {
    containers.push_back(work.filePath(name).toStdString());
  }
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{containers, {}});
  form.Batch().btnDecryptFiles->click();
  form.PageControl1->setCurrentWidget(form.TabSheetLog);
  Settle();
  ok &= Save(out.filePath("log.png"), {&form});

  // The document opened under a wrong password: the question, then No.
  form.pwEdit->setText("wrong horse");
  dialogs.openChoices.push_back(
      ScriptedDialogs::OpenChoice{{work.filePath("household.sec").toStdString()}, {}});
  dialogs.Arm(&form, out.filePath("wrong-password.png"), &ok);
  form.Editor().btnOpenEditor->click();
  ok &= dialogs.Shot();

  // Save with that wrong password still in the field: the question before
  // the document would be re-encrypted under it, then No.
  dialogs.Arm(&form, out.filePath("rekey-question.png"), &ok);
  form.Editor().btnSaveEditor->click();
  ok &= dialogs.Shot();

  // A folder being encrypted: the bar goes across the whole walk, Cancel beside it.
  const QString folder = work.filePath("Scans 2024");
  QDir().mkpath(folder + "/receipts");
  for (const char* name : {"receipts/march.pdf", "receipts/may.pdf", "id-card.png", "lease.pdf"}) {
    WriteFile(folder + "/" + name, QByteArray(400000, 'r'));
  }
  form.pwEdit->setText(kPassword);
  // The question before it (Cancel), then the run.
  dialogs.folderChoices.push_back(folder.toStdString());
  dialogs.Arm(&form, out.filePath("folder-question.png"), &ok);
  form.Action("MenuEncryptFolder")->trigger();
  ok &= dialogs.Shot();
  dialogs.folderChoices.push_back(folder.toStdString());
  dialogs.choiceAnswers.push_back(0);
  ok &= ShootDuringRun(form, 60, out.filePath("folder-encrypting.png"),
                       [&] { form.Action("MenuEncryptFolder")->trigger(); });

  // Files dragged over the Encrypt / Decrypt tab, not yet dropped.
  QMimeData dragged;
  dragged.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(work.filePath("notes.txt")),
                   QUrl::fromLocalFile(work.filePath("budget.ods"))});
  QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Batch().TabSheetEncrypt, &enter);
  Settle();
  ok &= enter.isAccepted() && Save(out.filePath("drop.png"), {&form});
  QDragLeaveEvent leave;
  QApplication::sendEvent(form.Batch().TabSheetEncrypt, &leave);

  form.mnuAbout->trigger();
  Settle();
  ok &= Save(out.filePath("about.png"), {&form, form.AboutForm});
  form.AboutForm->hide();

  form.PageControl1->setCurrentWidget(form.Batch().TabSheetEncrypt);
  form.resize(1, 1);
  Settle();
  std::printf("minimum size %dx%d\n", form.width(), form.height());
  ok &= Save(out.filePath("encrypt-minimum.png"), {&form});

  // Locked, after one wrong try; then unlocked with the right password.
  form.resize(550, 394);
  form.PageControl1->setCurrentWidget(form.Editor().TabSheetEdit);
  form.pwEdit->setText(kPassword);
  form.Action("mnuLock")->trigger();
  form.LockPart().LockPanel->edUnlockPassword->setText("wrong horse");
  form.LockPart().LockPanel->btnUnlock->click();
  Settle();
  ok &= form.Locked() && Save(out.filePath("locked.png"), {&form});
  form.LockPart().LockPanel->edUnlockPassword->setText(kPassword);
  form.LockPart().LockPanel->btnUnlock->click();
  ok &= !form.Locked();

  // Locked while the password field was empty (the idle lock before any
  // password was typed): the panel says that nothing protects the window.
  form.pwEdit->setText(QString());
  form.Lock("no input for 10 min");
  Settle();
  ok &= form.Locked() && Save(out.filePath("locked-without-password.png"), {&form});
  form.LockPart().LockPanel->btnUnlock->click();
  ok &= !form.Locked();

  // The find bar with its replace row, the second match of a term selected.
  form.Action("actReplace")->trigger();
  form.Editor().FindBar->edFind->setText("the");
  form.Editor().FindBar->edReplace->setText("a");
  form.Editor().FindNextClick();
  form.Editor().FindNextClick();
  Settle();
  ok &= form.Editor().MemoEditor->textCursor().selectedText() == "the" &&
        Save(out.filePath("find-bar.png"), {&form});

  // A new password about to encrypt a file: its confirmation with the
  // strength bar, first with a weak password typed again, then with a
  // generated one; both answered with Escape, so nothing is encrypted.
  form.PageControl1->setCurrentWidget(form.Batch().TabSheetEncrypt);
  form.pwEdit->setText("Tr0ub4dor&3");
  const std::string plain = work.filePath("shopping-list.txt").toStdString();
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{{plain}, {}});
  dialogs.Arm(&form, out.filePath("password-weak.png"), &ok, [](QWidget* box) {
    QTest::keyClicks(box->findChild<QLineEdit*>("pwAgain"), "Tr0ub4dor&3");
  });
  form.Batch().btnEncrypt->click();
  ok &= dialogs.Shot();
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{{plain}, {}});
  dialogs.Arm(&form, out.filePath("password-generated.png"), &ok,
              [](QWidget* box) { box->findChild<QPushButton*>("btnGenerateWords")->click(); });
  form.Batch().btnEncrypt->click();
  ok &= dialogs.Shot() && QFile::exists(QString::fromStdString(plain));
  ClearSecretClipboard();

  // A large document being shown: its first lines painted while the rest
  // follows by slices.
  form.PageControl1->setCurrentWidget(form.Editor().TabSheetEdit);
  std::string large;
  for (int line = 1; large.size() < 20'000'000; ++line) {
    large += "Line " + std::to_string(line) + " of a long diary: the garden, the bank, the key.\n";
  }
  bool grabbed = false;
  QTimer::singleShot(0, [&] {
    Settle();
    grabbed = Save(out.filePath("opening-large.png"), {&form});
  });
  form.SetEditorText(large);
  ok &= grabbed;
  ok &= ShootFileManagerDialog(form, out, work.path());
  ok &= ShootBusyAndDone(form, dialogs, out, work);
  ok &= ShootMenusAndChoosers(form, dialogs, out, work.path());
  ok &= ShootLockKnowsTheDocument(form, dialogs, out, work.filePath("household.sec"));
  return ok ? 0 : 1;
}
