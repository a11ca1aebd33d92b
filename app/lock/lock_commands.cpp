// Locking the window and unlocking it, and the Lock After option.
#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <chrono>

#include "app/common/secret_clipboard.h"
#include "app/common/silent_abort.h"
#include "app/dialogs/dialogs.h"
#include "app/lock/idle_watch.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_part.h"
#include "app/lock/lock_services.h"
#include "app/lock/lock_settings.h"
#include "app/lock/lock_signals.h"
#include "platform/file_name.h"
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

// A document's path as it is shown: whole, from the root.
std::string Absolute(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

}  // namespace

TLockPart::TLockPart(LockServices& form, QWidget* window) : QObject(window), form_(form) {
  setObjectName("LockPart");
  LockPanel = new TLockPanel(nullptr);
  IdleWatch = new TIdleWatch(window);
  IdleWatch->setObjectName("IdleWatch");
  LockSignals = new TLockSignals(window);
  LockSignals->setObjectName("LockSignals");
  connect(IdleWatch, &TIdleWatch::Idle, this, [this] {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(IdleWatch->Interval());
    form_.Guard("Lock", [&] { Lock("no input for " + std::to_string(minutes.count()) + " min"); });
  });
  connect(LockSignals, &TLockSignals::LockRequested, this, [this](const QString& reason) {
    form_.Guard("Lock", [&] { Lock(reason.toStdString()); });
  });
}

void TLockPart::BuildLockAfterMenu(QMenu* menu) {
  auto* lockChoices = new QActionGroup(menu);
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
    QAction* item = menu->addAction(caption);
    item->setObjectName(minutes == 0 ? QString("mnuLockAfterNever")
                                     : QString("mnuLockAfter%1").arg(minutes));
    item->setCheckable(true);
    item->setData(minutes);
    lockChoices->addAction(item);
    mnuLockAfter.push_back(item);
    connect(item, &QAction::triggered, this, [this, minutes] {
      form_.Guard("Lock After", [this, minutes] { mnuLockAfterClick(minutes); });
    });
  }
  ApplyLockMinutes(LoadLockMinutes());
}

// A lock taken with an empty password field would open with a bare Enter.
// Asked for by the user, it gets a password of its own, typed twice, which
// opens only the lock: the password field stays empty afterwards.
void TLockPart::mnuLockClick() {
  if (!form_.PasswordBlank()) {
    Lock("on request");
    return;
  }
  Dialogs& dialogs = form_.dialogs();
  std::optional<std::string> first = dialogs.AskPassword(
      "Lock", "The password field is empty. Type a password to lock the window with:");
  if (!first) return;
  const platform::WipedText lockPassword(std::move(*first));
  platform::secure_zero(*first);
  if (IsBlank(lockPassword.value)) {
    dialogs.Message("A lock needs a password. The window is not locked.");
    return;
  }
  std::optional<std::string> second = dialogs.AskPassword("Lock", "Type the password again:");
  if (!second) return;
  const platform::WipedText again(std::move(*second));
  platform::secure_zero(*second);
  if (again.value != lockPassword.value) {
    dialogs.Message("The passwords do not match. The window is not locked.");
    return;
  }
  LockWith("on request", &lockPassword.value);
}

void TLockPart::Lock(const std::string& reason) {
  LockWith(reason, nullptr);
}

// Without `lockPassword` the lock takes the password field's; an empty field
// leaves the window locked without a password (an idle or session lock
// before any password was typed), which the panel says plainly.
void TLockPart::LockWith(const std::string& reason, const std::string* lockPassword) {
  const WindowState& state = form_.State();
  if (state.locked) return;
  const bool withoutPassword = lockPassword == nullptr && form_.PasswordBlank();
  const bool duringBatch = state.activity == Activity::Batch;
  lockRestoresField_ = lockPassword == nullptr;
  containers::PasswordVerifier& document = form_.DocumentPassword();
  documentOpensToo_ = false;
  changesSealed_ = false;
  if (withoutPassword) {
    lockVerifier_.Clear();
  } else {
    const platform::WipedText field(form_.Password());
    const std::string& password = lockPassword != nullptr ? *lockPassword : field.value;
    lockVerifier_.Set(password);
    // The document's verifier holds its key whenever it is set (a seal that
    // took it gives it back as it opens); without it, no seal could name it.
    documentOpensToo_ = document.HoldsKey() && !document.Matches(password);
    // A batch does not touch the editor; reading, showing or saving a
    // document does, and keeps its text.
    if (state.activity == Activity::Idle || duringBatch) {
      changesSealed_ = form_.EditorChanged();
      platform::WipedBytes content(form_.TakeEditorContent());
      sealedContent_.Seal(content.value, {&password}, documentOpensToo_ ? &document : nullptr);
    }
  }
  form_.ChangeState([&](WindowState& changed) {
    changed.locked = true;
    changed.lockedWithoutPassword = withoutPassword;
    // The file in hand still reads the password; the run clears it as it ends.
    if (duringBatch) changed.RequestStop(StopReason::Locked);
  });
  form_.Log("Locked (" + reason + ")" +
            (withoutPassword ? ": no password protects the window" : ""));
  if (duringBatch) {
    form_.Log("Stopping after the current file");
  } else {
    form_.SetPassword(QString());
  }
  ClearSecretClipboard();
  form_.CancelOpenDialogs();
  form_.ShowLockPanel(LockPanel);
  LockPanel->Reset(!withoutPassword,
                   documentOpensToo_ ? Absolute(form_.CurrentFileName()) : std::string());
}

// A lock without a password opens only through the panel's explicit button;
// any other lock only with its password.
void TLockPart::btnUnlockClick() {
  const WindowState& state = form_.State();
  if (!state.locked) return;
  const QString typed = LockPanel->edUnlockPassword->text();
  if (!state.lockedWithoutPassword) {
    const platform::WipedText candidate(typed.toStdString());
    containers::PasswordVerifier& document = form_.DocumentPassword();
    if (sealedContent_.Holds()) {
      // The seal tells its passwords itself; whichever opens it gives the
      // document's password its key back, for the next lock.
      auto opened = sealedContent_.Open(candidate.value, &document);
      if (!opened) {
        LockPanel->SayWrongPassword();
        return;
      }
      const platform::WipedBytes content(std::move(*opened));
      sealedContent_.Clear();
      form_.RestoreEditorContent(content.value);
    } else if (!lockVerifier_.Matches(candidate.value) &&
               !(documentOpensToo_ && document.Matches(candidate.value))) {
      LockPanel->SayWrongPassword();
      return;
    }
  }
  LockPanel->edUnlockPassword->setText(QString());
  lockVerifier_.Clear();
  form_.ChangeState([](WindowState& changed) {
    changed.locked = false;
    changed.lockedWithoutPassword = false;
  });
  // A batch that ran on cleared the field as it ended, or clears it yet.
  if (state.activity != Activity::Batch && lockRestoresField_) form_.SetPassword(typed);
  form_.ShowContent();
  form_.Log("Unlocked");
}

void TLockPart::FollowState(const WindowState& state) {
  for (QAction* item : mnuLockAfter) item->setEnabled(Available(When::Unlocked, state));
}

void TLockPart::FocusPanel() {
  LockPanel->edUnlockPassword->isVisible() ? LockPanel->edUnlockPassword->setFocus()
                                           : LockPanel->setFocus();
}

void TLockPart::AskBeforeClosing() {
  if (!changesSealed_ && !form_.EditorChanged()) return;
  const std::string file = form_.CurrentFileName();
  const std::string subject =
      platform::FolderPart(file).empty() ? std::string("the text in the editor") : Absolute(file);
  const std::optional<std::size_t> choice = form_.dialogs().Choose(
      "The window is locked, and " + subject +
          " has unsaved changes.\n\nUnlock the window to save them, or close without saving?",
      {"&Unlock", "Close &Without Saving"});
  if (choice == std::size_t{1}) return;
  if (choice == std::size_t{0}) LockPanel->SayUnlockToSave();
  throw ESilentAbort();
}

void TLockPart::mnuLockAfterClick(int minutes) {
  SaveLockMinutes(minutes);
  ApplyLockMinutes(minutes);
}

void TLockPart::ApplyLockMinutes(int minutes) {
  for (QAction* item : mnuLockAfter) item->setChecked(item->data().toInt() == minutes);
  IdleWatch->SetInterval(std::chrono::minutes(minutes));
}

}  // namespace quillbox::app
