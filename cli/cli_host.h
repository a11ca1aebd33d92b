// The command-line companion's side of the container operations: log lines
// on standard error in the window's format or as JSON (see log_writer.h), and
// the password and options from the command line.
#pragma once

#include <string>

#include "cli/log_writer.h"
#include "containers/core/host.h"
#include "platform/wiped.h"

namespace quillbox::cli {

class CliHost : public containers::Host {
 public:
  CliHost(std::string password, bool hideNames, LogFormat format = LogFormat::Text);
  ~CliHost() override;

  void Log(const std::string& message) override;
  void Note(const std::string& message) override;
  bool PasswordMissing() override;
  std::string Password() override { return password_.value; }
  bool EncryptFileNames() override { return hideNames_; }
  void ShowProgress(std::int64_t, std::int64_t) override {}

  // A batch's files as they are counted, and its summary (see log_writer.h).
  void FileCounted(const std::string& path, containers::Outcome outcome) {
    log_.File(path, outcome);
  }
  void Summarise(const containers::BatchSummary& summary) { log_.Summary(summary); }

 private:
  // The one copy that lives for the whole run: locked in memory, wiped at the
  // end.
  platform::WipedText password_;
  bool hideNames_;
  LogWriter log_;
};

// True when the password holds nothing but characters 0 to 32.
bool IsBlankPassword(const std::string& password);

}  // namespace quillbox::cli
