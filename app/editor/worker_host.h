// What a document's open or save sees of the window while it runs on a
// worker thread: the password as it was when the command started (a copy,
// wiped when the command ends), and a log kept until the window's thread
// passes it on. Nothing here touches a widget, so the field may be cleared
// (by a lock) or the window repaint meanwhile.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "containers/core/host.h"
#include "platform/wiped.h"

namespace quillbox::app {

class WorkerHost final : public containers::Host {
 public:
  explicit WorkerHost(std::string password) : password_(std::move(password)) {}

  void Log(const std::string& message) override { lines_.emplace_back(false, message); }
  void Note(const std::string& message) override { lines_.emplace_back(true, message); }
  // The window has checked the field before the command started; this is
  // the same rule on the copy.
  bool PasswordMissing() override {
    return std::all_of(password_.value.begin(), password_.value.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
  }
  std::string Password() override { return password_.value; }
  bool EncryptFileNames() override { return false; }  // documents have no file names to hide
  void ShowProgress(std::int64_t, std::int64_t) override {}

  // The lines logged, in order, given to `host` and forgotten.
  void PassOn(containers::Host& host) {
    for (const auto& [note, message] : lines_) note ? host.Note(message) : host.Log(message);
    lines_.clear();
  }

 private:
  platform::WipedText password_;
  std::vector<std::pair<bool, std::string>> lines_;
};

}  // namespace quillbox::app
