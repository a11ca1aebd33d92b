/*
 * Forwards a batch's calls to the window's thread by two routes. Messages and progress go through
 * Queue and do not hold up the worker, while questions go through OnWindowThread and block until
 * answered. Answers come from answers_ when it is set, otherwise from the window.
 */
#include "app/batch/batch_host.h"

#include <algorithm>
#include <utility>

#include "platform/secure_zero.h"

namespace quillbox::app {

void BatchHost::Queue(std::function<void()> call) {
  if (OnWindowThreadNow()) {
    call();
    return;
  }
  // Runs once the event loop gets to it, possibly after the caller has returned, which is why the
  // lambdas below capture their arguments by value.
  QMetaObject::invokeMethod(&windowThread_, std::move(call), Qt::QueuedConnection);
}

void BatchHost::Log(const std::string& message) {
  Queue([this, message] { window_.Log(message); });
}

void BatchHost::Note(const std::string& message) {
  Queue([this, message] { window_.Note(message); });
}

void BatchHost::ShowProgress(std::int64_t done, std::int64_t total) {
  Queue([this, done, total] { window_.ShowProgress(done, total); });
}

bool BatchHost::PasswordMissing() {
  return OnWindowThread([this] {
    if (answers_ == nullptr) return window_.PasswordMissing();
    // The dialog starts no run without a password; the check stays for the
    // operations' sake, without a box.
    std::string password = answers_->Password();
    // An empty password counts as blank too. The cast keeps UTF-8 bytes above 127 from comparing
    // as negative: 0xC3 is 195, not -61.
    const bool blank = std::all_of(password.begin(), password.end(),
                                   [](char c) { return static_cast<unsigned char>(c) <= 32; });
    platform::secure_zero(password);
    return blank;
  });
}

std::string BatchHost::Password() {
  return OnWindowThread(
      [this] { return answers_ == nullptr ? window_.Password() : answers_->Password(); });
}

bool BatchHost::EncryptFileNames() {
  return OnWindowThread([this] {
    return answers_ == nullptr ? window_.EncryptFileNames() : answers_->EncryptFileNames();
  });
}

}  // namespace quillbox::app
