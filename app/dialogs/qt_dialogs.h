// The dialogs and boxes of the program, shown modally over the main window.
#pragma once

#include <QWidget>

#include "app/dialogs/dialogs.h"

namespace quillbox::app {

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  // Both go through Execute, which writes Files and FileName back only once a choice is accepted;
  // a cancel returns false and leaves `dialog` as it was.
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
  // The result is an index into `choices`, found by comparing the clicked button with those added
  // in that order; Cancel and Escape give nullopt.
  std::optional<std::size_t> Choose(const std::string& text,
                                    const std::vector<std::string>& choices) override;
  void ShowError(const std::string& text) override;
  // `current` is only the starting value; the box holds the answer to 1..max.
  std::optional<int> AskLineNumber(int current, int max) override;

 private:
  bool Execute(FileDialogSettings& dialog, bool save);

  // Not owned. Each box is parented to it, so it must outlive the calls made here.
  QWidget* parent_;
};

}  // namespace quillbox::app
