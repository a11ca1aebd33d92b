// The dialog that asks for a password once more: a prompt, a masked field
// with the same show/hide toggle as the main window's, OK and Cancel. It is
// wide enough for its title to show whole on the window's frame.
//
// Before a password first encrypts something it also judges the password:
// a bar and words say how long it would stand up to guessing, updated as it
// is typed, and a short warning shows while it is weak (OK still takes it).
// Two buttons put a random password in the field instead, shown and copied
// to the clipboard marked as secret; OK then uses that one, and the field's
// label says that it holds the generated password, no longer one to type.
//
// Given a check (CheckWith), OK takes only a typed password that passes it:
// otherwise the dialog says the two differ, empties the field and stays
// open for the password to be typed again.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"

class QAction;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QProgressBar;
class QPushButton;

namespace quillbox::app {

class TStrengthMeter;

class TPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Kind {
    Again,        // only the field
    NewPassword,  // the field, its strength and the generator
  };

  TPasswordDialog(QWidget* parent, const QString& title, const QString& prompt,
                  Kind kind = Kind::Again);
  ~TPasswordDialog() override;

  QLabel* lblPrompt;
  QLineEdit* pwAgain;
  QAction* pwShow;
  QLabel* lblMismatch;  // shown once a typed password did not pass the check
  // Kind::NewPassword only; null otherwise.
  TStrengthMeter* strengthMeter = nullptr;
  QProgressBar* strengthBar = nullptr;
  QLabel* lblStrength = nullptr;
  QLabel* lblWeak = nullptr;
  QPushButton* btnGenerateWords = nullptr;  // disabled without a word list
  QPushButton* btnGenerateCharacters = nullptr;
  QLabel* lblGenerated = nullptr;

  // Whether the field holds a password the dialog generated, untouched since.
  bool Generated() const { return generated_; }
  // Empties the field.
  void Forget();
  // What a typed password must pass for OK to take it.
  void CheckWith(PasswordCheck matches) { matches_ = std::move(matches); }

  // The field's label while it holds a generated password.
  static constexpr const char* kGeneratedPrompt = "Generated password (copied; keep it safe):";

 public slots:
  void accept() override;

 private:
  void AddStrengthAndGenerator(QVBoxLayout* column);
  void ShowStrength();
  void FitContents();
  void UseGenerated(std::string password);

  void ShowPromptFor(bool generated);

  QString prompt_;
  PasswordCheck matches_;
  std::vector<std::string> words_;
  bool generated_ = false;
};

}  // namespace quillbox::app
