// The window's lock: the panel shown instead of the content, Ctrl+L, the
// Lock After setting with its idle watch, and the desktop's signals.
//
// Locked, the window shows only the lock panel: the password field is
// cleared (during a batch, once the batch has stopped after the file in
// hand), an open dialog of ours is cancelled, the clipboard loses text copied
// from the editor, and only Close works. A lock with a password seals the
// editor's text (with its cursor, scroll position and modified mark) under
// that password and empties the editor and its undo history; unlocking
// brings the text back without the undo history. A lock without a password
// leaves the text in the editor, and says that nothing protects it. (While
// a document is being read, shown or saved, its text stays too: that work
// still holds it.) A lock never opens without a secret, except one
// taken with an empty password field, which says so on its panel and opens
// only by an explicit choice.
//
// The password of the open document opens the lock as well as the password
// that was in the field when it locked (a slip of the keyboard in the field
// must not shut out whoever knows the document's password): the sealed text
// is sealed for both, and the panel names both.
//
// Closing the locked window cannot save the text, since the password that
// would is the one the lock waits for; with unsaved changes it asks one
// question: unlock to save them, or close without saving.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "app/common/window_state.h"
#include "containers/passwords/password_verifier.h"
#include "containers/passwords/sealed_bytes.h"

class QAction;
class QMenu;
class QWidget;

namespace quillbox::app {

struct CommandRow;
class LockServices;
class TIdleWatch;
class TLockPanel;
class TLockSignals;

class TLockPart : public QObject {
 public:
  // The panel is made for the window to place; the idle watch and the
  // signals are children of `window`.
  TLockPart(LockServices& form, QWidget* window);

  // The rows of the lock's commands, bound to this part.
  std::vector<CommandRow> Commands();
  // The items of Options > Lock After, in `menu`, and the setting loaded.
  void BuildLockAfterMenu(QMenu* menu);

  TLockPanel* LockPanel;
  TIdleWatch* IdleWatch;
  TLockSignals* LockSignals;
  std::vector<QAction*> mnuLockAfter;  // one per kLockMinuteChoices entry

  // `reason` goes to the log.
  void Lock(const std::string& reason);
  void btnUnlockClick();
  void mnuLockClick();
  void mnuLockAfterClick(int minutes);
  // The Lock After items as the window's state has them.
  void FollowState(const WindowState& state);
  // Where typing goes on after a question the locked window asked.
  void FocusPanel();
  // The question before the locked window closes, when the text has unsaved
  // changes; a silent abort when the window is to stay open.
  void AskBeforeClosing();

 private:
  void LockWith(const std::string& reason, const std::string* lockPassword);
  // Checks the Lock After item for `minutes` and sets the idle timer.
  void ApplyLockMinutes(int minutes);

  LockServices& form_;
  containers::PasswordVerifier lockVerifier_;
  // The editor's content while locked with a password (see
  // containers/passwords/sealed_bytes.h); empty otherwise.
  containers::SealedBytes sealedContent_;
  // Whether unlocking gives the password field back its password (false for
  // a lock that had a password of its own).
  bool lockRestoresField_ = true;
  // The document's password is another than the lock's, and opens it too.
  bool documentOpensToo_ = false;
  // The sealed text has changes not saved (the editor, empty, cannot tell).
  bool changesSealed_ = false;
};

}  // namespace quillbox::app
