// Locking the window and unlocking it, and the Lock After option.
#include <QAction>
#include <QActionGroup>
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
#include "app/editor/secret_clipboard.h"
#include "app/lock/idle_watch.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_settings.h"
#include "app/main_form.h"
#include "app/status_line.h"
#include "platform/wiped.h"

namespace quillbox::app {

void TMainForm::BuildLockAfterMenu() {
  auto* lockChoices = new QActionGroup(MenuLockAfter);
  for (const int minutes : kLockMinuteChoices) {
    const QString caption = minutes == 0   ? QString("&Never")
                            : minutes == 1 ? QString("&1 minute")
                                           : QString("&%1 minutes").arg(minutes);
    QAction* item = MenuLockAfter->addAction(caption);
    item->setObjectName(minutes == 0 ? QString("mnuLockAfterNever")
                                     : QString("mnuLockAfter%1").arg(minutes));
    item->setCheckable(true);
    item->setData(minutes);
    lockChoices->addAction(item);
    mnuLockAfter.push_back(item);
  }
}

void TMainForm::mnuLockClick() {
  Lock("on request");
}

void TMainForm::Lock(const std::string& reason) {
  if (state_.locked) return;
  {
    const platform::WipedText password(Password());
    lockVerifier_.Set(password.value);
  }
  state_.locked = true;
  Log("Locked (" + reason + ")");
  if (state_.activity == Activity::Batch) {
    // The file in hand still reads the password; the run clears it as it ends.
    state_.RequestStop(StopReason::Locked);
    Log("Stopping after the current file");
  } else {
    // setText, unlike clear(), leaves no undo step that would bring it back.
    pwEdit->setText(QString());
  }
  ClearSecretClipboard();
  CancelOpenDialogs();
  ApplyState();
  ClientPages->setCurrentWidget(LockPanel);
  LockPanel->Reset();
}

void TMainForm::btnUnlockClick() {
  if (!state_.locked) return;
  const platform::WipedText typed(LockPanel->edUnlockPassword->text().toStdString());
  if (!lockVerifier_.Matches(typed.value)) {
    LockPanel->SayWrongPassword();
    return;
  }
  const QString password = LockPanel->edUnlockPassword->text();
  LockPanel->edUnlockPassword->setText(QString());
  lockVerifier_.Clear();
  state_.locked = false;
  // A batch that ran on cleared the field as it ended, or clears it yet.
  if (state_.activity != Activity::Batch) pwEdit->setText(password);
  ClientPages->setCurrentIndex(0);
  ApplyState();
  Log("Unlocked");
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
