// The main window: the password field, the editor tab, the file-command tab,
// the log tab, the menu and the status bar. It implements the host interface
// through which the container operations report, and owns the one Session
// that performs them.
//
// Every handler is entered through Guard(): an error that no command handles
// is shown in an error box that names the command and the file it was working
// on, and the window goes on; ESilentAbort ends a command without a box.
//
// Nothing the user typed is dropped without a question: New, Open, Close File
// and closing the window ask whether to save a changed document first.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_progress.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/file_dialog.h"
#include "app/window_state.h"
#include "containers/batch_summary.h"
#include "containers/confirmed_passwords.h"
#include "containers/file_batch.h"
#include "containers/host.h"
#include "containers/outcome.h"
#include "containers/password_verifier.h"
#include "containers/session.h"

class QAction;
class QLabel;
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
class TFindBar;
class TIdleWatch;
class TLockPanel;
class TLockSignals;
class TStatusLine;

class TMainForm : public QMainWindow, public containers::Host {
  Q_OBJECT

 public:
  // Without dialogs the window shows real ones (QtDialogs).
  explicit TMainForm(std::unique_ptr<Dialogs> dialogs = nullptr);
  ~TMainForm() override;

  // The file the program was started with (the desktop's "open with"): a
  // text file opens at once; a document waits for its password, which the
  // user types into the focused password field and confirms with Enter.
  void OpenAtStart(const std::string& path);

  // Controls, under the names they also carry as objectName.
  QStackedWidget* ClientPages;  // the window's content, or the lock panel
  TLockPanel* LockPanel;
  QWidget* Panel1;
  QLineEdit* pwEdit;
  QAction* pwShow;  // the show/hide toggle inside pwEdit
  QPushButton* btnExit;
  QTabWidget* PageControl1;
  QWidget* TabSheetEdit;
  QWidget* Panel2;
  QPushButton* btnNew;
  QPushButton* btnOpenEditor;
  QPushButton* btnSaveEditor;
  QPlainTextEdit* MemoEditor;
  QWidget* TabSheetEncrypt;
  QPushButton* btnEncrypt;
  QPushButton* btnDecryptFiles;
  QPushButton* btnSecureDelete;
  QProgressBar* ProgressBar1;
  QPushButton* btnCancel;  // shown during a batch; Esc too
  QLabel* DropHint;        // over the Encrypt / Decrypt tab while files are dragged over it
  QWidget* TabSheetLog;
  QPlainTextEdit* MemoLog;
  QStatusBar* StatusBar1;
  TStatusLine* StatusLine;  // the status bar's one text
  TFileDialog* OpenDialog1;
  TFileDialog* SaveFileDialog1;

  QMenuBar* MainMenu1;
  QMenu* MenuFile;
  QAction* MenuOpen;
  QAction* MenuSaveFile;
  QAction* MenuSaveAs;
  QAction* MenuCloseFile;
  QAction* Separator1;
  QAction* MenuEncryptFile;
  QAction* MenuDecryptFile;
  QAction* MenuEncryptFolder;
  QAction* MenuDecryptFolder;
  QAction* MenuSecureDeleteFolder;
  QAction* Separator3;
  QAction* mnuClose;
  QMenu* MenuOptions;
  QAction* mnuEncryptFileNames;
  QMenu* MenuLockAfter;
  std::vector<QAction*> mnuLockAfter;  // one per kLockMinuteChoices entry
  QAction* mnuLock;                    // Ctrl+L
  QAction* Separator2;
  QAction* mnuAbout;
  // Window-wide keys without a menu item of their own.
  QAction* actNew;      // Ctrl+N: New, on every tab
  QAction* actMenuBar;  // F10: opens the File menu
  QAction* actCancel;   // Esc during a batch: btnCancel

  TAboutForm* AboutForm;
  TIdleWatch* IdleWatch;
  TLockSignals* LockSignals;

  // Window operations.
  void UpdateTitle(const std::string& name);
  void Log(const std::string& message) override;
  void LogWithSeparator(const std::string& message);
  bool PasswordMissing() override;
  void ShowProgress(std::int64_t done, std::int64_t total) override;

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void MemoEditorChange();
  void btnExitClick();
  void mnuCloseClick();
  void mnuAboutClick();
  void btnNewClick();
  void btnOpenEditorClick();
  void btnSaveEditorClick();
  void MenuSaveFileClick();
  void MenuSaveAsClick();
  void MenuCloseFileClick();
  void AskSaveChanges();
  void SaveWithDialog();
  void btnEncryptClick();
  void btnDecryptFilesClick();
  void btnSecureDeleteClick();
  void MenuEncryptFileClick();
  void MenuDecryptFileClick();
  void MenuEncryptFolderClick();
  void MenuDecryptFolderClick();
  void MenuSecureDeleteFolderClick();
  // Stops the running batch after the file in hand.
  void btnCancelClick();
  // Files and folders dropped on the Encrypt / Decrypt tab: encrypted when
  // none of the files is encrypted, decrypted when all are, and otherwise as
  // the user says; always after a question naming the count.
  void FilesDropped(const std::vector<std::string>& paths);
  void FilesChosen(const std::vector<std::string>& paths);
  // A file dropped on the editor: opened there, as Open would.
  void FileDroppedOnEditor(const std::vector<std::string>& paths);
  void mnuEncryptFileNamesClick();
  bool AskYesNo(const std::string& text);

  // Locking. Locked, the window shows only the lock panel: the password
  // field is cleared (during a batch, once the batch has stopped after the
  // file in hand), an open dialog of ours is cancelled, the clipboard loses
  // text copied from the editor, and only Close works. The editor's text and
  // its unsaved changes stay in memory. `reason` goes to the log.
  void Lock(const std::string& reason);
  bool Locked() const { return state_.locked; }
  void btnUnlockClick();
  void mnuLockClick();
  void mnuLockAfterClick(int minutes);
  // F10: opens the File menu.
  void actMenuBarClick();

  // The rest of the host interface.
  std::string Password() override;
  bool EncryptFileNames() override;
  void ProcessMessages() override;

  // The editor and the document it shows.
  std::string EditorText();  // UTF-8, lines separated by LF
  // Replaces the editor's text and leaves it unmodified; a large text shows
  // a slice at a time.
  void SetEditorText(const std::string& text);
  void SetModified(bool modified);
  std::string CurrentFileName() const { return currentFileName_; }

  containers::Session& session() { return *session_; }
  // Whether a batch command is running, or a large document is being shown
  // (the commands are disabled meanwhile; the Close button, Exit and the
  // window's close box stop the run after the file in hand).
  bool Busy() const { return state_.Busy(); }
  const WindowState& State() const { return state_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // A command waiting for a password (see WaitForPassword), and how the
  // error box names it.
  std::function<void()> waiting_;
  const char* waitingCommand_ = "";
  // A drop or a context menu's items: the question, then the batch.
  void AskAboutItems(const std::vector<std::string>& paths, const std::string& how);
  void BuildLayout();
  void BuildEditTab();
  void BuildFileTab();
  void BuildLogTab();
  // The menus, the keys and the buttons' connections, from the command table.
  void BuildCommands();
  void BuildLockAfterMenu();
  void Connect();
  void DescribeControls();
  // Runs a handler, turning an error that escapes it into an error box that
  // names `command` and the file in hand. True when the handler ran to its
  // end.
  bool Guard(const std::string& command, const std::function<void()>& handler);
  // A slot that runs `handler` through Guard under `command`.
  std::function<void()> Guarded(const char* command, void (TMainForm::*handler)());
  // The free part of the Encrypt / Decrypt tab: its invitation, or while
  // files are dragged over it, lit up with `dragging` of them.
  void ShowDropHint(int dragging);
  // Enables every command and the controls that follow the state from
  // state_; called whenever state_ changes.
  void ApplyState();
  // A batch or the showing of a large document begins or ends. The end
  // clears the password if the window locked meanwhile, and carries out a
  // close asked for meanwhile.
  void BeginActivity(Activity activity);
  void EndActivity();
  void CancelOpenDialogs();
  // Checks the Lock After item for `minutes` and sets the idle timer.
  void ApplyLockMinutes(int minutes);
  // Moves the progress bar to done / total and lets pending events run.
  void MoveProgressBar(std::int64_t done, std::int64_t total);
  // The bar between runs: empty, without a figure.
  void ClearProgressBar();
  // Shows a large text a slice at a time, letting events through between
  // slices so that the window stays responsive: the editor is read-only and
  // the commands are off meanwhile (as during a batch), and a close waits
  // until the whole text shows.
  void ShowTextInSlices(const std::string& text);
  // Texts up to this size show at once; larger ones in slices of about it.
  static constexpr std::size_t kEditorSliceBytes = std::size_t{1} << 20;

  // Runs `step` on each file of `files` (walked already), commands disabled
  // and the progress bar and Cancel shown throughout, the bar moving by bytes
  // across the whole batch; the batch ends itself (see FileBatch). An
  // encryption or decryption leaves the document open in the editor alone.
  // Cancel, locking or closing
  // the window meanwhile stop the run after the file in hand.
  void RunBatch(containers::FileBatch& files, const std::string& verb,
                const containers::FileBatch::Operation& step);
  // The batches the buttons, the folder items and a drop start.
  void EncryptPaths(const std::vector<std::string>& paths);
  void DecryptPaths(const std::vector<std::string>& paths);
  void EncryptBatch(containers::FileBatch& files);
  void DecryptBatch(containers::FileBatch& files);
  // The question before Encrypt Folder and Decrypt Folder: the folder's path,
  // how many files in how many subfolders; Cancel by default. False, and
  // logged, when not confirmed.
  bool AskFolderCommand(const std::string& folder, const containers::FileBatch& files);
  // The Secure Delete question (`named`: the file the question names, when
  // no folder is among `paths`), then the deletion.
  void SecureDeletePaths(const std::vector<std::string>& paths, const std::string& named);
  std::string SecureDeleteQuestion(const std::vector<std::string>& paths, const std::string& named,
                                   const containers::FileBatch& files) const;
  // Deletes what `files` holds, once the user has agreed.
  void SecureDeleteBatch(containers::FileBatch& files);
  // Why the batch stopped early, for its closing line.
  std::string WhyStopped() const;
  bool PasswordBlank() const;

  // The editor's commands that put a document in front of the user.
  void OpenIntoEditor(const std::string& path);
  // Leaves `run` waiting until a password is typed and confirmed with Enter
  // in the password field (pwEditReturnPressed), and says so; `what` ends
  // "Type the password and press Enter to ...".
  void WaitForPassword(const std::string& what, const char* command, std::function<void()> run);
  void pwEditReturnPressed();
  void OpenWhenAsked(const std::string& path);
  void StartUntitled();
  // The question before Save As writes a name that Open does not take.
  bool MayTakeTheName(const std::string& path);
  // After a text file was saved as a document beside it.
  void OfferToDeleteThePlainText(const std::string& textFile);

  // The questions before the editor's text is sealed into `target`: another
  // file of that name (`renamed`: the save gave the name its document form
  // and nobody has yet agreed to replace it), a document that opened with
  // suspect text, and a password not yet confirmed in this run.
  bool MayWriteDocument(const std::string& target, bool renamed);
  // Asks once per run and password to type it again; false when the user
  // cancels or the two differ (the window has then said so).
  bool PasswordConfirmed();
  // True when `target` is not the open document, or the password field
  // holds the password it was opened or saved with, or the user agrees to
  // save it under the new one.
  bool PasswordKeptOrChangeAgreed(const std::string& target);
  void RememberDocumentPassword(const std::string& path, const std::string& password);
  void ForgetDocumentPassword();
  // SaveDocument with the questions above.
  void SaveCurrentDocument();
  // Saves the editor's text under CurrentFileName in its document form
  // (bare name + ".sec").
  void SaveDocument();
  // Seals the editor's text into exactly `target`; the editor then shows
  // `target`, unmodified. False, nothing written, when the editor is empty.
  bool WriteDocument(const std::string& target);

  // The file a command is working on, for its error box. An error leaving
  // the scope leaves the name in place for Guard, which clears it.
  class Subject {
   public:
    Subject(TMainForm& form, const std::string& path);
    ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

   private:
    TMainForm& form_;
    std::string previous_;
    int exceptions_;
  };

  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<containers::Session> session_;
  std::string currentFileName_;
  std::string unsavedChoice_;  // see SaveWithDialog
  std::optional<BatchProgress> batch_;
  std::string subject_;
  // A document that opened with text that did not decode cleanly.
  std::string suspectDocument_;
  containers::ConfirmedPasswords confirmedPasswords_;
  WindowState state_;
  containers::PasswordVerifier lockVerifier_;
  // Whether unlocking gives the password field back its password (false for
  // a lock that had a password of its own).
  bool lockRestoresField_ = true;
  void LockWith(const std::string& reason, const std::string* lockPassword);

 public:
  // The editor's view (editor_view.cpp): the find bar under the editor, word
  // wrap, zoom, Go to Line, and the cursor's line and column in the status
  // bar. The keys work while the Edit Text tab shows; the commands that
  // change the text refuse while the editor is read-only, a batch runs or the
  // window is locked.
  TFindBar* FindBar;
  QLabel* StatusCursor;  // "Ln 12, Col 5", right of StatusLine
  QAction* mnuWordWrap;
  QAction* SeparatorView;
  QAction* actFind;          // Ctrl+F
  QAction* actReplace;       // Ctrl+H
  QAction* actFindNext;      // F3
  QAction* actFindPrevious;  // Shift+F3
  QAction* actFindClose;     // Escape, while the find bar shows
  QAction* actZoomIn;        // Ctrl++ and Ctrl+=
  QAction* actZoomOut;       // Ctrl+-
  QAction* actZoomReset;     // Ctrl+0
  QAction* actGoToLine;      // Ctrl+G

  void actFindClick();
  void actReplaceClick();
  void FindNextClick();
  void FindPreviousClick();
  void btnReplaceClick();
  void btnReplaceAllClick();
  void FindCloseClick();
  void mnuWordWrapClick();
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  void GoToLineClick();
  void MemoEditorCursorMove();
  // The editor font's size in points, and the range zoom keeps it in.
  double EditorFontSize() const;
  static constexpr double kMinFontSize = 6;
  static constexpr double kMaxFontSize = 48;

 private:
  void BuildEditorView();
  void ConnectEditorView();
  void SetFindBarOpen(bool open);
  // Whether the editor's keys may act: its tab shows and the window is open.
  bool EditorShown() const;
  // Whether a command may change the text; when not, the find bar says why.
  bool MayChangeText();
  void FindFromKey(bool backward);
  void SetEditorFontSize(double points);
  void ShowStatusCursor();

  double editorFontSize_ = 0;  // the size Ctrl+0 goes back to
};

}  // namespace quillbox::app
