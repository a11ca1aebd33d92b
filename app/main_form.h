// The main window's frame: the password field, the tabs, the log, the menu
// and the status bar, the one window state and the commands built from the
// command table. Its parts do the work: the editor (app/editor/), the batch
// commands on files (app/batch/) and the lock (app/lock/); they reach the
// window only through their roles' interfaces (EditorServices,
// BatchServices, LockServices; ActivityServices, which the editor and the
// batches share; PartServices, which all share), which it implements
// together with the host interface the container operations report through.
// It owns the one Session that performs them.
//
// Every handler is entered through Guard(): an error that no command handles
// is shown in an error box that names the command and the file it was working
// on, and the window goes on; ESilentAbort ends a command without a box.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/batch/batch_services.h"
#include "app/common/command_row.h"
#include "app/common/window_state.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/file_dialog.h"
#include "app/editor/editor_part.h"
#include "app/editor/editor_services.h"
#include "app/lock/lock_services.h"
#include "containers/passwords/confirmed_passwords.h"
#include "containers/session/session.h"

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace quillbox::app {

class TAboutForm;
class TBatchPart;
class TLockPart;
class TStatusLine;

class TMainForm : public QMainWindow,
                  public EditorServices,
                  public BatchServices,
                  public LockServices {
  Q_OBJECT

 public:
  // Without dialogs the window shows real ones (QtDialogs).
  explicit TMainForm(std::unique_ptr<Dialogs> dialogs = nullptr);
  ~TMainForm() override;

  // The file the program was started with (the desktop's "open with"): a
  // text file opens at once; a document waits for its password, which the
  // user types into the focused password field and confirms with Enter.
  void OpenAtStart(const std::string& path);
  // Files and folders from a file manager's context menu, at start, to
  // encrypt or (`encrypt` false) decrypt.
  void FilesChosen(const std::vector<std::string>& paths, bool encrypt);

  // The parts.
  TEditorPart& Editor() { return *editor_; }
  TBatchPart& Batch() { return *batch_; }
  TLockPart& LockPart() { return *lock_; }

  // The frame's controls, under the names they also carry as objectName;
  // the parts' controls are the parts' members.
  QStackedWidget* ClientPages;  // the window's content, or the lock panel
  QWidget* Panel1;
  QLineEdit* pwEdit;
  QPushButton* btnExit;
  QTabWidget* PageControl1;
  QWidget* TabSheetLog;
  QPlainTextEdit* MemoLog;
  QStatusBar* StatusBar1;
  TFileDialog* OpenDialog1;
  TFileDialog* SaveFileDialog1;
  QMenuBar* MainMenu1;
  QMenu* MenuFile;
  QAction* Separator1;
  QAction* Separator3;
  QAction* mnuClose;
  QMenu* MenuEdit;
  QMenu* MenuView;
  QMenu* MenuOptions;
  QAction* mnuEncryptFileNames;
  QAction* Separator2;
  QAction* mnuAbout;
  TAboutForm* AboutForm;
  // The action the command table made under `name`.
  QAction* Action(const std::string& name) const;

  // Window operations.
  void UpdateTitle(const std::string& name);
  void Log(const std::string& message) override;
  void LogWithSeparator(const std::string& message);
  bool PasswordMissing() override;
  void ShowProgress(std::int64_t done, std::int64_t total) override;
  std::string Password() override;
  bool EncryptFileNames() override;
  bool AskYesNo(const std::string& text);

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void btnExitClick() { close(); }
  void mnuCloseClick() { close(); }
  void mnuAboutClick();
  void mnuEncryptFileNamesClick();
  // F10: opens the File menu.
  void actMenuBarClick();
  // Ctrl+PgDn and Ctrl+PgUp: the next and the previous tab, round the end.
  void actNextTabClick() { StepTab(1); }
  void actPreviousTabClick() { StepTab(-1); }

  // The document and the lock, as the window's users see them.
  std::string EditorText() { return editor_->EditorText(); }
  void SetEditorText(const std::string& text) { editor_->SetEditorText(text); }
  std::string CurrentFileName() const override { return editor_->CurrentFileName(); }
  std::vector<std::uint8_t> TakeEditorContent() override { return editor_->TakeContent(); }
  void RestoreEditorContent(const std::vector<std::uint8_t>& content) override {
    editor_->RestoreContent(content);
  }
  containers::PasswordVerifier& DocumentPassword() override { return editor_->DocumentPassword(); }
  bool EditorChanged() const override;
  double EditorFontSize() const { return editor_->EditorFontSize(); }
  static constexpr double kMinFontSize = TEditorPart::kMinFontSize;
  static constexpr double kMaxFontSize = TEditorPart::kMaxFontSize;
  void Lock(const std::string& reason);
  bool Locked() const { return state_.locked; }
  // Whether a batch command is running, or a large document is being shown
  // (the commands are disabled meanwhile; the Close button, Exit and the
  // window's close box stop the run after the file in hand).
  bool Busy() const { return state_.Busy(); }

  // The parts' services.
  const WindowState& State() const override { return state_; }
  void ChangeState(const std::function<void(WindowState&)>& change) override;
  void BeginActivity(Activity activity) override;
  void EndActivity() override;
  TStatusLine& StatusLine() override { return *StatusLine_; }
  Dialogs& dialogs() override { return *dialogs_; }
  containers::Session& session() { return *session_; }
  TFileDialog& OpenDialog() override { return *OpenDialog1; }
  TFileDialog& SaveDialog() override { return *SaveFileDialog1; }
  bool PasswordBlank() const override;
  void SetPassword(const QString& text) override;
  bool PasswordConfirmed() override;
  void PasswordProven(const std::string& password) override;
  void WaitForPassword(const std::string& what, const char* command,
                       std::function<void()> run) override;
  bool Guard(const std::string& command, const std::function<void()>& handler) override;
  std::string& Subject() override { return subject_; }
  void SetTitle(const QString& title) override;
  void ShowPage(QWidget* page) override;
  bool PageShown(QWidget* page) const override;
  void CancelOpenDialogs() override;
  void ShowLockPanel(QWidget* panel) override;
  void ShowContent() override;
  void SecureDeleteFile(const std::string& path) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void BuildPasswordPanel();
  void PlaceParts();
  void BuildLogTab();
  void BuildStatusBar();
  // The menus, the keys and the buttons' connections, from the command table.
  void BuildCommands();
  QAction* MakeAction(const CommandRow& row, QMenu* menu);
  QMenu* MenuOf(Place place) const;
  void StepTab(int step);
  // The frame's own items, from the actions the table made.
  void KeepFrameActions();
  void Connect();
  void DescribeControls();
  void pwEditReturnPressed();
  // Every control as the window's state has it; only ChangeState calls it.
  void ApplyState();

  WindowState state_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<containers::Session> session_;
  containers::ConfirmedPasswords confirmedPasswords_;
  // A command waiting for a password (see WaitForPassword), and how the
  // error box names it.
  std::function<void()> waiting_;
  const char* waitingCommand_ = "";
  std::string subject_;
  TStatusLine* StatusLine_;
  std::vector<CommandRow> commands_;
  std::map<std::string, QAction*> actions_;
  // The parts; children of the window made before its widgets, so that they
  // and the connections they hold go before the widgets do.
  TEditorPart* editor_;
  TBatchPart* batch_;
  TLockPart* lock_;
};

}  // namespace quillbox::app
