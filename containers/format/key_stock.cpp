#include "containers/format/key_stock.h"

#include <system_error>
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
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  asked_.notify_all();
  if (thread_.joinable()) thread_.join();
  Wipe();
}

std::unique_ptr<SaltedKey> KeyStock::Take(const std::string& password) {
  std::unique_lock lock(mutex_);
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
    if (thread_.joinable()) thread_.join();  // it has ended: it idled out
    try {
      thread_ = std::thread([this] { Derive(); });
      running_ = true;
    } catch (const std::system_error&) {
      // No thread to be had: every key is derived when it is taken.
    }
  }
  lock.unlock();
  asked_.notify_all();
  return key ? std::move(key) : MakeSaltedKey(password);
}

void KeyStock::Derive() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (password_ && ready_.size() < kAhead) {
      const std::uint64_t generation = generation_;
      const platform::WipedText password(password_->value);
      lock.unlock();
      auto key = MakeSaltedKey(password.value);
      lock.lock();
      // A key derived under a password given up meanwhile is dropped.
      if (generation == generation_) ready_.push_back(std::move(key));
      continue;
    }
    if (std::chrono::steady_clock::now() - lastAsked_ >= kIdle) {
      Wipe();
      break;
    }
    asked_.wait_until(lock, lastAsked_ + kIdle);
  }
  running_ = false;
}

// With the mutex held.
void KeyStock::Wipe() {
  ready_.clear();
  password_.reset();
}

}  // namespace quillbox::containers
