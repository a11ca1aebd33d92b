// Dialogs that answer from preset lists and record what they were asked, so
// the window can be driven without a person: used by the window's tests and by
// the screenshot driver. Nothing blocks; a question without a preset answer
// gets the most cautious one (a cancelled dialog, No, Cancel).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"

namespace quillbox::app {

class ScriptedDialogs : public Dialogs {
 public:
  // One recorded showing.
  struct Shown {
    // "open", "save", "message", "yesnocancel", "yesno", "password" (asked again or
    // confirmed; a confirmation asked again after a mismatch is one more,
    // whose text is kPasswordsDiffer), "folder", "choose", "error", "line"
    std::string kind;
    std::string text;   // the message or question (for "yesno": the text, see title)
    std::string title;  // "yesno", "password" and "folder"; for "choose" the choices, "|" between
    FileDialogSettings dialog;  // a copy of the settings, for "open" and "save"
    int lineCurrent = 0;        // "line": the number proposed
    int lineMax = 0;            // "line": the highest number the dialog takes
  };

  // What the user picks in the next open dialog: the files in the dialog's
  // order, and the one it reports as its own file name (first when empty).
  struct OpenChoice {
    std::vector<std::string> files;
    std::string fileName;
  };

  std::deque<std::optional<OpenChoice>> openChoices;   // nullopt: cancelled
  std::deque<std::optional<std::string>> saveChoices;  // nullopt: cancelled
  std::deque<Answer> yesNoCancelAnswers;
  std::deque<bool> yesNoAnswers;
  // Asking again and confirming a new password both take the next of these.
  std::deque<std::optional<std::string>> passwordAnswers;
  // Whether the next confirmation's answer is a password the dialog made;
  // typed when none is left.
  std::deque<bool> generatedAnswers;
  std::deque<std::optional<std::string>> folderChoices;  // nullopt: cancelled
  std::deque<std::optional<std::size_t>> choiceAnswers;  // nullopt: cancelled
  // Given as they are, even outside the range a real dialog would hold to.
  std::deque<std::optional<int>> lineAnswers;  // nullopt: cancelled

  std::vector<Shown> shown;

  // The showings of one kind, in order.
  std::vector<Shown> Of(const std::string& kind) const;

  bool ExecuteOpen(FileDialogSettings& dialog) override;
  bool ExecuteSave(FileDialogSettings& dialog) override;
  void Message(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::optional<std::string> AskPassword(const std::string& title,
                                         const std::string& prompt) override;
  std::optional<ConfirmedAnswer> ConfirmPassword(const std::string& title,
                                                 const std::string& prompt,
                                                 const PasswordCheck& matches) override;
  std::optional<std::string> ChooseFolder(const std::string& title) override;
  std::optional<std::size_t> Choose(const std::string& text,
                                    const std::vector<std::string>& choices) override;
  void ShowError(const std::string& text) override;
  std::optional<int> AskLineNumber(int current, int max) override;

 private:
  void Record(const std::string& kind, const std::string& text, const std::string& title = {},
              const FileDialogSettings* dialog = nullptr);
};

}  // namespace quillbox::app
