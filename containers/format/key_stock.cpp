#include "containers/format/key_stock.h"

#include <utility>

#include "containers/format/keying.h"
#include "hash/converters.h"

namespace quillbox::containers {

std::unique_ptr<SaltedKey> MakeSaltedKey(const std::string& password) {
  auto salt = MakeSalt(kSaltSize);
  const std::string saltText = hash::BytesToHexText(salt, false);
  return std::unique_ptr<SaltedKey>(new SaltedKey{
      std::move(salt), platform::WipedBytes(DeriveKey(password, saltText, kKeyIterations))});
}

KeyStock::~KeyStock() {
  EndWaitingTask(mutex_, ending_, thread_, asked_);
  MutexLock lock(mutex_);
  Wipe();
}

std::unique_ptr<SaltedKey> KeyStock::Take(const std::string& password) {
  MutexLock lock(mutex_);
  if (!password_ || password_->value != password) {
    Wipe();
    password_ = std::make_unique<platform::WipedText>(password);
    ++generation_;
  }
  lastAsked_ = std::chrono::steady_clock::now();
  std::unique_ptr<SaltedKey> key;
  if (!ready_.empty()) {
    key = std::move(ready_.front());
    ready_.pop_front();
  }
  if (!running_) {
    // The one before has ended (it idled out) and is joined first. Without
    // a thread to be had every key is derived when it is taken.
    thread_ = StartTask("key stock", [this] { Derive(); });
    running_ = thread_.Pending();
  }
  lock.Unlock();
  asked_.notify_all();
  return key ? std::move(key) : MakeSaltedKey(password);
}

void KeyStock::Derive() {
  MutexLock lock(mutex_);
  while (!ending_) {
    if (password_ && ready_.size() < kAhead) {
      const std::uint64_t generation = generation_;
      const platform::WipedText password(password_->value);
      lock.Unlock();
      auto key = MakeSaltedKey(password.value);
      lock.Lock();
      // A key derived under a password given up meanwhile is dropped.
      if (generation == generation_) ready_.push_back(std::move(key));
      continue;
    }
    if (std::chrono::steady_clock::now() - lastAsked_ >= kIdle) {
      Wipe();
      break;
    }
    lock.WaitUntil(asked_, lastAsked_ + kIdle);
  }
  running_ = false;
}

void KeyStock::Wipe() {
  ready_.clear();
  password_.reset();
}

}  // namespace quillbox::containers
