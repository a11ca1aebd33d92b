// What the window's parts (the editor, the batch commands, the lock) need of
// the main window, and all they see of it: the one window state, the log and
// the status line, the password field, the dialogs, the session, and the few
// acts that belong to the frame (which page shows, the title). The parts do
// not know each other; what one needs of another goes through here, and the
// main window passes it on.
//
// It extends the containers' host interface, so that a part hands it to the
// container operations as it is.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/window_state.h"
#include "containers/core/host.h"

class QWidget;

namespace quillbox::containers {
class FileBatch;
class Session;
}  // namespace quillbox::containers

namespace quillbox::app {

class Dialogs;
class TFileDialog;
class TStatusLine;

class FormServices : public containers::Host {
 public:
  // The window's state; a part that changes it calls ApplyState.
  virtual WindowState& State() = 0;
  virtual void ApplyState() = 0;
  // A batch or the showing of a large document begins or ends. The end
  // clears the password if the window locked meanwhile, and carries out a
  // close asked for meanwhile.
  virtual void BeginActivity(Activity activity) = 0;
  virtual void EndActivity() = 0;

  virtual void LogWithSeparator(const std::string& message) = 0;
  virtual TStatusLine& StatusLine() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual containers::Session& session() = 0;
  // The two file dialogs the commands share (their last settings stay).
  virtual TFileDialog& OpenDialog() = 0;
  virtual TFileDialog& SaveDialog() = 0;

  // The password field: blank (only characters 0 to 32, unlike
  // PasswordMissing without a word to the user), its text replaced, and
  // whether the user has typed the password twice in this run.
  virtual bool PasswordBlank() const = 0;
  virtual void SetPassword(const QString& text) = 0;
  // Asks once per run and password to type it again; false when the user
  // cancels or the two differ (the window has then said so).
  virtual bool PasswordConfirmed() = 0;
  // A password that opened a document cleanly needs no second typing.
  virtual void PasswordProven(const std::string& password) = 0;
  // Leaves `run` waiting until a password is typed and confirmed with Enter
  // in the password field, and says so; `what` ends "Type the password and
  // press Enter to ...". A later wait replaces it.
  virtual void WaitForPassword(const std::string& what, const char* command,
                               std::function<void()> run) = 0;

  // Runs a handler, turning an error that escapes it into an error box that
  // names `command` and the file in hand. True when the handler ran to its
  // end.
  virtual bool Guard(const std::string& command, const std::function<void()>& handler) = 0;
  // The file in hand, for the error box (see FileInHand).
  virtual std::string& Subject() = 0;

  // The frame: the window's title, and which page of the tabs shows.
  virtual void SetTitle(const QString& title) = 0;
  virtual void ShowPage(QWidget* page) = 0;
  virtual bool PageShown(QWidget* page) const = 0;
  // Cancels the dialogs of ours that are open, with their most cautious
  // answer, and hides the About window.
  virtual void CancelOpenDialogs() = 0;
  // The lock panel in place of the window's content, or the content again
  // with the focus where typing is expected.
  virtual void ShowLockPanel(QWidget* panel) = 0;
  virtual void ShowContent() = 0;

  // What the editor knows, for the other parts: the open document's path.
  virtual std::string CurrentFileName() const = 0;
  // For the lock: the editor's text with its cursor, scroll position and
  // modified mark as bytes, the editor emptied (its undo history with it);
  // and those bytes put back.
  virtual std::vector<std::uint8_t> TakeEditorContent() = 0;
  virtual void RestoreEditorContent(const std::vector<std::uint8_t>& content) = 0;
  // The batch that securely deletes what `files` holds, for the editor.
  virtual void SecureDeleteBatch(containers::FileBatch& files) = 0;

 protected:
  ~FormServices() override = default;
};

// The file a command is working on, for its error box. An error leaving the
// scope leaves the name in place for Guard, which clears it.
class FileInHand {
 public:
  FileInHand(FormServices& form, const std::string& path)
      : slot_(form.Subject()), previous_(slot_), exceptions_(std::uncaught_exceptions()) {
    slot_ = path;
  }
  ~FileInHand() {
    if (std::uncaught_exceptions() > exceptions_) return;
    slot_ = previous_;
  }
  FileInHand(const FileInHand&) = delete;
  FileInHand& operator=(const FileInHand&) = delete;

 private:
  std::string& slot_;
  std::string previous_;
  int exceptions_;
};

}  // namespace quillbox::app
