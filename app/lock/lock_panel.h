// What the locked window shows instead of the password field, the editor and
// the log: a prompt for the password, Unlock, and Close.
#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillbox::app {

class TLockPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TLockPanel(QWidget* parent);

  QLabel* lblLocked;
  QLineEdit* edUnlockPassword;
  QLabel* lblUnlockMessage;  // "Wrong password" after a failed try
  QPushButton* btnUnlock;
  QPushButton* btnLockClose;

  // Empties the field and the message. With a password the panel asks for
  // it and puts the focus in the field, naming `document` when that
  // document's password opens the lock too; without one it says that nothing
  // protects the window, hides the field, and offers the unlock as an
  // explicit button that no bare Enter reaches.
  void Reset(bool withPassword, const std::string& document = {});
  void SayWrongPassword();
  // After Unlock was chosen in the question before closing.
  void SayUnlockToSave();
};

}  // namespace quillbox::app
