// Keys for new containers, derived ahead. Every container is keyed from a
// fresh salt through the key derivation (see keying.h), which on a folder of
// small files is the largest part of the work on the batch's thread; a stock
// derives the next few keys on a thread of its own meanwhile.
//
// A key is taken once and never again. The stock holds a copy of the password
// it derives under, and its keys, in locked memory, and wipes them when the
// password changes, when it has not been asked for a while, and when it goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "containers/core/executor.h"
#include "containers/core/mutex.h"
#include "containers/core/thread_annotations.h"
#include "platform/wiped.h"

namespace quillbox::containers {

// A fresh salt and the key derived from it.
struct SaltedKey {
  std::vector<std::uint8_t> salt;
  platform::WipedBytes key;
};

// Draws a salt and derives its key under `password`, here and now.
std::unique_ptr<SaltedKey> MakeSaltedKey(const std::string& password);

class KeyStock {
 public:
  // A stock not asked for this long wipes what it holds and ends its thread.
  static constexpr auto kIdle = std::chrono::seconds(1);

  KeyStock() = default;
  ~KeyStock();
  KeyStock(const KeyStock&) = delete;
  KeyStock& operator=(const KeyStock&) = delete;

  // A key under `password`: one derived ahead when there is one, else derived
  // here; either way the stock then derives the next ones.
  std::unique_ptr<SaltedKey> Take(const std::string& password) EXCLUDES(mutex_);

 private:
  // How many keys are derived ahead: enough that the batch's thread never
  // waits while it stages a group.
  static constexpr std::size_t kAhead = 4;

  // The stock's thread: derives until the stock ends or idles out.
  void Derive() EXCLUDES(mutex_);
  void Wipe() REQUIRES(mutex_);

  Mutex mutex_;
  std::condition_variable asked_;
  std::unique_ptr<platform::WipedText> password_ GUARDED_BY(mutex_);
  std::uint64_t generation_ GUARDED_BY(mutex_) = 0;  // counts the passwords derived under
  std::deque<std::unique_ptr<SaltedKey>> ready_ GUARDED_BY(mutex_);
  std::chrono::steady_clock::time_point lastAsked_ GUARDED_BY(mutex_);
  Task thread_ GUARDED_BY(mutex_);
  bool running_ GUARDED_BY(mutex_) = false;  // until Derive returns
  bool ending_ GUARDED_BY(mutex_) = false;
};

}  // namespace quillbox::containers
