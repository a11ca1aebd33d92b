// Every dialog and box the window shows goes through this interface, so that
// the window can be driven without anything blocking: the program uses the
// Qt implementation (qt_dialogs.h), tests and the screenshot driver a
// scripted one (scripted_dialogs.h) that answers from a preset list.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/file_dialog.h"

namespace quillbox::app {

enum class Answer { Yes, No, Cancel };

// The answer of the dialog that confirms a password before it first encrypts.
struct ConfirmedAnswer {
  std::string password;
  // The dialog made this password (shown and copied to the clipboard); it is
  // to replace the one typed in the window, not to be compared with it.
  bool generated = false;
};

// Whether a password typed into the confirmation is the one it confirms.
using PasswordCheck = std::function<bool(const std::string&)>;

// What the confirmation says when the password typed there is not the one
// in the window's field, before it asks for it again.
inline constexpr const char* kPasswordsDiffer =
    "The two passwords differ. Type the password from the window's password field again, or "
    "Cancel and correct it there.";

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows a file-open dialog set up as `dialog` says. On confirmation fills
  // its FileName, Files and FilterIndex and returns true.
  virtual bool ExecuteOpen(FileDialogSettings& dialog) = 0;
  // Shows a file-save dialog; on confirmation fills FileName, returns true.
  virtual bool ExecuteSave(FileDialogSettings& dialog) = 0;

  // A modal message with one OK button.
  virtual void Message(const std::string& text) = 0;
  // Yes, No and Cancel; closing the box counts as Cancel, Enter as Yes.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  // Yes and No with the question icon; closing the box and Enter count as
  // No, so that no keystroke destroys anything.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
  // Asks for a password in a masked field with a show/hide toggle; nothing
  // when cancelled.
  virtual std::optional<std::string> AskPassword(const std::string& title,
                                                 const std::string& prompt) = 0;
  // Asks for the password again before it first encrypts something, showing
  // how strong what is typed is and warning while it is weak (without
  // refusing it); it also offers a random password instead. A typed
  // password that `matches` refuses is not given back: the dialog says the
  // two differ (kPasswordsDiffer) and asks again in place, until one
  // matches, a generated one is taken, or the user cancels (nothing).
  virtual std::optional<ConfirmedAnswer> ConfirmPassword(const std::string& title,
                                                         const std::string& prompt,
                                                         const PasswordCheck& matches) = 0;
  // Shows a folder chooser titled `title`; the chosen folder, nothing when
  // cancelled.
  virtual std::optional<std::string> ChooseFolder(const std::string& title) = 0;
  // A question answered by one of `choices` (button captions, "&" marking
  // the access key); the index of the one chosen, nothing when the box is
  // closed or cancelled. Enter picks none of them: the box has a Cancel
  // button of its own, which is the default.
  virtual std::optional<std::size_t> Choose(const std::string& text,
                                            const std::vector<std::string>& choices) = 0;
  // The box for an error that no command handled.
  virtual void ShowError(const std::string& text) = 0;
  // Asks for a line number from 1 to `max`, proposing `current`; the dialog
  // takes no number outside that range. Nothing when cancelled.
  virtual std::optional<int> AskLineNumber(int current, int max) = 0;
};

}  // namespace quillbox::app
