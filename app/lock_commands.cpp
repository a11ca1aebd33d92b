// Locking the window and unlocking it, and the Lock After option.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <chrono>

#include "app/about_form.h"
#include "app/idle_watch.h"
#include "app/lock_panel.h"
#include "app/lock_settings.h"
#include "app/main_form.h"
#include "app/secret_clipboard.h"
#include "app/status_line.h"
#include "platform/wiped.h"

namespace quillbox::app {

void TMainForm::Lock(const std::string& reason) {
  if (locked_) return;
  {
    const platform::WipedText password(Password());
    lockVerifier_.Set(password.value);
  }
  locked_ = true;
  Log("Locked (" + reason + ")");
  if (busy_ && !loading_) {
    // The file in hand still reads the password; the run clears it as it ends.
    stopRequested_ = true;
    Log("Stopping after the current file");
  } else {
    // setText, unlike clear(), leaves no undo step that would bring it back.
    pwEdit->setText(QString());
  }
  ClearSecretClipboard();
  CancelOpenDialogs();
  SetLockedControls(true);
  ClientPages->setCurrentWidget(LockPanel);
  LockPanel->Reset();
}

void TMainForm::btnUnlockClick() {
  if (!locked_) return;
  const platform::WipedText typed(LockPanel->edUnlockPassword->text().toStdString());
  if (!lockVerifier_.Matches(typed.value)) {
    LockPanel->SayWrongPassword();
    return;
  }
  const QString password = LockPanel->edUnlockPassword->text();
  LockPanel->edUnlockPassword->setText(QString());
  lockVerifier_.Clear();
  locked_ = false;
  // A batch that ran on cleared the field as it ended, or clears it yet.
  if (!busy_ || loading_) pwEdit->setText(password);
  ClientPages->setCurrentIndex(0);
  SetLockedControls(false);
  Log("Unlocked");
}

void TMainForm::SetLockedControls(bool locked) {
  MainMenu1->setEnabled(!locked);
  StatusLine->setVisible(!locked);
  std::vector<QAction*> actions = {actNew, actMenuBar};
  for (QMenu* menu : {MenuFile, MenuOptions, MenuLockAfter}) {
    for (QAction* action : menu->actions()) actions.push_back(action);
  }
  for (QAction* action : actions) {
    if (action != mnuClose) action->setEnabled(!locked);
  }
  if (!locked) SetCommandsEnabled(!busy_);
}

// A dialog of ours that is open when the window locks gets its most cautious
// answer (cancelled, No); the About window is hidden.
void TMainForm::CancelOpenDialogs() {
  AboutForm->hide();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog == nullptr || !dialog->isVisible()) continue;
    // isAncestorOf stops at window borders; a dialog is a window of its own.
    for (QWidget* owner = dialog->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
      if (owner == this) {
        dialog->reject();
        break;
      }
    }
  }
}

void TMainForm::mnuLockAfterClick(int minutes) {
  SaveLockMinutes(minutes);
  ApplyLockMinutes(minutes);
}

void TMainForm::ApplyLockMinutes(int minutes) {
  for (QAction* item : mnuLockAfter) item->setChecked(item->data().toInt() == minutes);
  IdleWatch->SetInterval(std::chrono::minutes(minutes));
}

}  // namespace quillbox::app
