// What every part of the window (the editor, the batch commands, the lock)
// needs of the main window: the one window state, the dialogs, the error box
// around a handler, and whether the password field is blank. Each part sees
// this and its own role's interface beside it (app/editor/editor_services.h,
// app/batch/batch_services.h, app/lock/lock_services.h), never the window
// itself: the parts do not know each other, and what one needs of another
// goes through its role's interface, which the main window passes on.
//
// It extends the containers' host interface, so that a part hands it to the
// container operations as it is. The roles derive from it virtually, so that
// the main window, which implements them all, is one host.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "app/common/window_state.h"
#include "containers/core/host.h"

namespace quillbox::app {

class Dialogs;

class PartServices : public containers::Host {
 public:
  // The window's state as it is now.
  virtual const WindowState& State() const = 0;
  // Changes the window's state and applies it in one step: every control
  // follows the changed state before this returns.
  virtual void ChangeState(const std::function<void(WindowState&)>& change) = 0;
  virtual Dialogs& dialogs() = 0;
  // Runs a handler, turning an error that escapes it into an error box that
  // names `command` and the file in hand. True when the handler ran to its
  // end.
  virtual bool Guard(const std::string& command, const std::function<void()>& handler) = 0;
  // The file in hand, for the error box (see FileInHand).
  virtual std::string& Subject() = 0;
  // The password field holds only characters 0 to 32 (unlike
  // PasswordMissing, without a word to the user).
  virtual bool PasswordBlank() const = 0;

 protected:
  ~PartServices() override = default;
};

// The file a command is working on, for its error box. An error leaving the
// scope leaves the name in place for Guard, which clears it.
class FileInHand {
 public:
  FileInHand(PartServices& form, const std::string& path)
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
