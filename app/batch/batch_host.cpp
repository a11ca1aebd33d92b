#include "app/batch/batch_host.h"

#include <utility>

namespace quillbox::app {

void BatchHost::Queue(std::function<void()> call) {
  if (OnWindowThreadNow()) {
    call();
    return;
  }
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
  return OnWindowThread([this] { return window_.PasswordMissing(); });
}

std::string BatchHost::Password() {
  return OnWindowThread([this] { return window_.Password(); });
}

bool BatchHost::EncryptFileNames() {
  return OnWindowThread([this] { return window_.EncryptFileNames(); });
}

}  // namespace quillbox::app
