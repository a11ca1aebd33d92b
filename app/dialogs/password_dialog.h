// The dialog that asks for a password once more: a prompt, a masked field
// with the same show/hide toggle as the main window's, OK and Cancel. It is
// wide enough for its title to show whole on the window's frame.
//
// Before a password first encrypts something it also judges the password:
// a bar and words say how long it would stand up to guessing, updated as it
// is typed, and a short warning shows while it is weak (OK still takes it).
// Two buttons put a random password in the field instead, shown and copied
// to the clipboard marked as secret; OK then uses that one.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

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

 private:
  void AddStrengthAndGenerator(QVBoxLayout* column);
  void ShowStrength();
  void FitContents();
  void UseGenerated(std::string password);

  std::vector<std::string> words_;
  bool generated_ = false;
};

}  // namespace quillbox::app
