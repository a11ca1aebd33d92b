// The dialog that asks for a password once more: a prompt, a masked field
// with the same show/hide toggle as the main window's, OK and Cancel. It is
// wide enough for its title to show whole on the window's frame.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;

namespace quillbox::app {

class TPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  TPasswordDialog(QWidget* parent, const QString& title, const QString& prompt);
  ~TPasswordDialog() override;

  QLabel* lblPrompt;
  QLineEdit* pwAgain;
  QAction* pwShow;

  // Empties the field.
  void Forget();
};

}  // namespace quillbox::app
