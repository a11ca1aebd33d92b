#include "cli/batch.h"

#include <cstdio>

#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/named_entry.h"
#include "cli/password.h"
#include "platform/escaped_text.h"

namespace quillbox::cli {
namespace {

using containers::BatchKind;
using Kind = platform::FolderEntryInfo::Kind;

// What the window's file dialog guarantees: the path names an existing file.
bool CheckIsFile(const std::string& path) {
  const NamedEntry named(path);
  if (IsNamedFile(named)) return true;
  Complain(named.LeadsTo(Kind::Folder) ? path + " is a folder; use -r to include what it holds"
                                       : "cannot find " + path);
  return false;
}

}  // namespace

int StatusOf(const containers::BatchSummary& summary) {
  if (summary.Skipped() > 0 || summary.Failed() > 0 || summary.RandomLooking() > 0) {
    return kSomeNotDone;
  }
  if (summary.KeptUnverified() > 0) return kSomeKeptUnverified;
  return kAllDone;
}

void Complain(const std::string& message) {
  std::fprintf(stderr, "quillbox-cli: %s\n", platform::Escaped(message).c_str());
}

Batch::Batch(const Options& options, BatchKind kind, CliHost& host)
    : kind_(kind), host_(host), files_(options.files, kind_, host, options.recursive) {
  files_.CheckNamed = CheckIsFile;
  files_.Counted = [&host](const std::string& path, containers::Outcome outcome) {
    host.FileCounted(path, outcome);
  };
  files_.Summarise = [&host](const containers::BatchSummary& summary) { host.Summarise(summary); };
  // Encrypting or shredding the password file would lock the user out of
  // everything the batch encrypts. A descriptor is followed to the file it
  // reads (a pipe matches no file).
  const std::string why = kind_ == BatchKind::Delete ? "it is the password file given"
                                                     : "it is the password file in use";
  if (const auto password = PasswordFilePath({options.passwordFile, options.passwordFd})) {
    files_.LeaveAlone(*password, why);
  }
}

int Batch::Run(containers::BatchSummary& summary, const Operation& op) {
  files_.Run(summary, op, []() -> std::optional<std::string> {
    if (EndingSignal() == 0) return std::nullopt;
    return StopReason();
  });
  return ExitStatus(StatusOf(summary));
}

}  // namespace quillbox::cli
