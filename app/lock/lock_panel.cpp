/*
 * Builds the panel that stands in for the window's content while it is locked, and words it for
 * each lock. The constructor lays out the widgets once; Reset then sets them for a lock with or
 * without a password, and the two Say methods put a hint under the field afterwards. Whether the
 * field is hidden is the only record of which kind of lock is on. No password is checked here.
 */
#include "app/lock/lock_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/password_field.h"

namespace quillbox::app {

TLockPanel::TLockPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("LockPanel");
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  // Spare height is shared 1:2 with the stretch at the end, so 300 spare pixels put 100 above the
  // prompt and 200 below it.
  column->addStretch(1);
  lblLocked = new QLabel("Quillbox L is locked.\nType the password to unlock it.", this);
  lblLocked->setObjectName("lblLocked");
  lblLocked->setAlignment(Qt::AlignCenter);
  lblLocked->setWordWrap(true);
  column->addWidget(lblLocked);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  edUnlockPassword = new QLineEdit(this);
  edUnlockPassword->setObjectName("edUnlockPassword");
  edUnlockPassword->setFixedWidth(210);
  edUnlockPassword->setPlaceholderText("Password");
  edUnlockPassword->setAccessibleName("Password to unlock");
  edUnlockPassword->setAccessibleDescription(
      "The password that was in use when the window locked, or the open document's password");
  AddShowHideToggle(edUnlockPassword);
  row->addWidget(edUnlockPassword);
  btnUnlock = new QPushButton("&Unlock", this);
  // The main window finds the button by this name to connect its click, so it must match the
  // `button` entry in TLockPart::Commands().
  btnUnlock->setObjectName("btnUnlock");
  btnUnlock->setDefault(true);
  btnUnlock->setAccessibleName("Unlock");
  btnUnlock->setAccessibleDescription("Check the password and show the window again");
  row->addWidget(btnUnlock);
  btnLockClose = new QPushButton("&Close", this);
  btnLockClose->setObjectName("btnLockClose");
  btnLockClose->setAccessibleName("Close");
  btnLockClose->setAccessibleDescription(
      "Close the program; with unsaved changes it asks whether to unlock and save them first");
  row->addWidget(btnLockClose);
  row->addStretch(1);
  column->addLayout(row);

  lblUnlockMessage = new QLabel(this);
  lblUnlockMessage->setObjectName("lblUnlockMessage");
  lblUnlockMessage->setAlignment(Qt::AlignCenter);
  column->addWidget(lblUnlockMessage);
  column->addStretch(2);

  // A default button answers Enter only in a QDialog, which this panel is not; the connection
  // makes Enter in the field act as a click.
  connect(edUnlockPassword, &QLineEdit::returnPressed, btnUnlock, &QPushButton::click);
}

// Both branches set the prompt, the button's caption and its description, since the panel is
// reused and would otherwise keep the wording of the previous lock.
void TLockPanel::Reset(bool withPassword, const std::string& document) {
  edUnlockPassword->clear();
  lblUnlockMessage->clear();
  edUnlockPassword->setVisible(withPassword);
  // Without a password the button is no default: nothing picks it for the user.
  btnUnlock->setDefault(withPassword);
  if (withPassword) {
    lblLocked->setText(
        document.empty()
            ? QString("Quillbox L is locked.\nType the password to unlock it.\nThe text is sealed "
                      "under it until then; it comes back without its undo history.")
            : QString("Quillbox L is locked.\nType the password of %1, or the one the window "
                      "was locked with.\nThe text is sealed under both until then; it comes "
                      "back without its undo history.")
                  .arg(QString::fromStdString(document)));
    btnUnlock->setText("&Unlock");
    btnUnlock->setAccessibleDescription("Check the password and show the window again");
    edUnlockPassword->setFocus();
    return;
  }
  lblLocked->setText(
      "Quillbox L is locked, but no password protects it:\nthe password field was empty when "
      "it locked.\nAnyone at this computer can show the window again.");
  btnUnlock->setText("&Show Without Password");
  btnUnlock->setAccessibleDescription("Show the window again; no password protects it");
  // The panel itself holds the focus, so that Enter or a space opens nothing.
  setFocus(Qt::OtherFocusReason);
}

void TLockPanel::SayUnlockToSave() {
  // isHidden() tells whether Reset hid the field itself; isVisible() would also be false whenever
  // the panel is off the screen.
  if (edUnlockPassword->isHidden()) {
    lblUnlockMessage->setText("Show the window again, then save the changes.");
    setFocus(Qt::OtherFocusReason);
    return;
  }
  edUnlockPassword->clear();
  lblUnlockMessage->setText("Type the password to unlock the window, then save the changes.");
  edUnlockPassword->setFocus();
}

// The failed try is wiped so that the next starts from an empty field; the message stays until
// another call replaces or clears it.
void TLockPanel::SayWrongPassword() {
  edUnlockPassword->clear();
  lblUnlockMessage->setText("Wrong password. The window stays locked.");
  edUnlockPassword->setFocus();
}

}  // namespace quillbox::app
