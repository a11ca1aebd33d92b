// What a batch's operations see of the window while they run on a worker
// thread: the window itself, reached only on the window's thread. What the
// window is told (log lines, notes, progress) is queued to it in the order it
// was said; what must be read from the window as it is at that moment (the
// password field, whether it is blank, which may show a box, the "Encrypt
// File Names" option, which may be toggled during a run) is asked on the
// window's thread while the worker waits for the answer. Called on the
// window's thread itself, everything goes straight through.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "containers/core/host.h"

namespace quillbox::app {

// What a run reads rather than is told, when it is not the window's to say:
// the file manager's dialog has a password field and an "Encrypt File Names"
// option of its own, and the window's stay as they are.
class RunAnswers {
 public:
  virtual std::string Password() = 0;
  virtual bool EncryptFileNames() = 0;

 protected:
  ~RunAnswers() = default;
};

class BatchHost final : public containers::Host {
 public:
  // `window` is called on the thread of `windowThread`, which outlives
  // every run.
  BatchHost(containers::Host& window, QObject& windowThread)
      : window_(window), windowThread_(windowThread) {}

  void Log(const std::string& message) override;
  void Note(const std::string& message) override;
  bool PasswordMissing() override;
  std::string Password() override;
  bool EncryptFileNames() override;
  void ShowProgress(std::int64_t done, std::int64_t total) override;

  // From now on the password and the option are read from `answers` (on the
  // window's thread), or again from the window when null. Set between runs.
  void AnswerFrom(RunAnswers* answers) { answers_ = answers; }

  // Runs `call` on the window's thread and returns what it returned; an
  // error it raised is raised here.
  template <typename Call>
  std::invoke_result_t<Call&> OnWindowThread(Call call);
  // Runs `call` on the window's thread after what was queued before it,
  // without waiting for it.
  void Queue(std::function<void()> call);

 private:
  bool OnWindowThreadNow() const { return QThread::currentThread() == windowThread_.thread(); }

  containers::Host& window_;
  QObject& windowThread_;
  RunAnswers* answers_ = nullptr;
};

template <typename Call>
std::invoke_result_t<Call&> BatchHost::OnWindowThread(Call call) {
  using Result = std::invoke_result_t<Call&>;
  if (OnWindowThreadNow()) return call();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(
        &windowThread_,
        [&] {
          try {
            call();
          } catch (...) {
            failure = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<Result> result;
    QMetaObject::invokeMethod(
        &windowThread_,
        [&] {
          try {
            result.emplace(call());
          } catch (...) {
            failure = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }
}

}  // namespace quillbox::app
