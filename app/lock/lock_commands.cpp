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
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::app {
namespace {

bool IsBlank(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

}  // namespace

void TMainForm::BuildLockAfterMenu() {
  auto* lockChoices = new QActionGroup(MenuLockAfter);
  QString taken;
  for (const int minutes : kLockMinuteChoices) {
    QString caption = minutes == 0   ? QString("Never")
                      : minutes == 1 ? QString("1 minute")
                                     : QString("%1 minutes").arg(minutes);
    // Each item's access key is the first of its characters no earlier item
    // has taken: "1 minute" keeps 1, so "10 minutes" gets 0.
    for (int i = 0; i < caption.size(); ++i) {
      const QChar key = caption[i].toLower();
      if (key.isSpace() || taken.contains(key)) continue;
      taken += key;
      caption.insert(i, '&');
      break;
    }
    QAction* item = MenuLockAfter->addAction(caption);
    item->setObjectName(minutes == 0 ? QString("mnuLockAfterNever")
                                     : QString("mnuLockAfter%1").arg(minutes));
    item->setCheckable(true);
    item->setData(minutes);
    lockChoices->addAction(item);
    mnuLockAfter.push_back(item);
  }
}

// A lock taken with an empty password field would open with a bare Enter.
// Asked for by the user, it gets a password of its own, typed twice, which
// opens only the lock: the password field stays empty afterwards.
void TMainForm::mnuLockClick() {
  if (!PasswordBlank()) {
    Lock("on request");
    return;
  }
  std::optional<std::string> first = dialogs_->AskPassword(
      "Lock", "The password field is empty. Type a password to lock the window with:");
  if (!first) return;
  const platform::WipedText lockPassword(std::move(*first));
  platform::secure_zero(*first);
  if (IsBlank(lockPassword.value)) {
    dialogs_->Message("A lock needs a password. The window is not locked.");
    return;
  }
  std::optional<std::string> second = dialogs_->AskPassword("Lock", "Type the password again:");
  if (!second) return;
  const platform::WipedText again(std::move(*second));
  platform::secure_zero(*second);
  if (again.value != lockPassword.value) {
    dialogs_->Message("The passwords do not match. The window is not locked.");
    return;
  }
  LockWith("on request", &lockPassword.value);
}

void TMainForm::Lock(const std::string& reason) {
  LockWith(reason, nullptr);
}

// Without `lockPassword` the lock takes the password field's; an empty field
// leaves the window locked without a password (an idle or session lock
// before any password was typed), which the panel says plainly.
void TMainForm::LockWith(const std::string& reason, const std::string* lockPassword) {
  if (state_.locked) return;
  state_.lockedWithoutPassword = lockPassword == nullptr && PasswordBlank();
  lockRestoresField_ = lockPassword == nullptr;
  if (state_.lockedWithoutPassword) {
    lockVerifier_.Clear();
  } else {
    const platform::WipedText field(Password());
    lockVerifier_.Set(lockPassword != nullptr ? *lockPassword : field.value);
  }
  state_.locked = true;
  Log("Locked (" + reason + ")" +
      (state_.lockedWithoutPassword ? ": no password protects the window" : ""));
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
  LockPanel->Reset(!state_.lockedWithoutPassword);
}

// A lock without a password opens only through the panel's explicit button;
// any other lock only with its password.
void TMainForm::btnUnlockClick() {
  if (!state_.locked) return;
  const QString typed = LockPanel->edUnlockPassword->text();
  if (!state_.lockedWithoutPassword) {
    const platform::WipedText candidate(typed.toStdString());
    if (!lockVerifier_.Matches(candidate.value)) {
      LockPanel->SayWrongPassword();
      return;
    }
  }
  LockPanel->edUnlockPassword->setText(QString());
  lockVerifier_.Clear();
  state_.locked = false;
  state_.lockedWithoutPassword = false;
  // A batch that ran on cleared the field as it ended, or clears it yet.
  if (state_.activity != Activity::Batch && lockRestoresField_) pwEdit->setText(typed);
  ClientPages->setCurrentIndex(0);
  ApplyState();
  // Typing goes on where it is expected: the text, or the empty password.
  QWidget* next = pwEdit->text().isEmpty() ? static_cast<QWidget*>(pwEdit) : MemoEditor;
  if (PageControl1->currentWidget() != TabSheetEdit) next = pwEdit;
  next->setFocus(Qt::OtherFocusReason);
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
