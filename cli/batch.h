// The files of one encrypt, decrypt, verify or shred command: the files named on the
// command line and, with -r, what the named folders hold (see
// containers/batch/file_batch.h for how a batch treats them). Here: what only the
// command line does, that is complaining about a named path that is not a
// file, leaving the password file alone, stopping on an ending signal (see
// interrupt.h), and the exit status.
#pragma once

#include <functional>
#include <string>

#include "cli/cli_host.h"
#include "cli/options.h"
#include "containers/batch/batch_summary.h"
#include "containers/batch/file_batch.h"
#include "containers/core/outcome.h"

namespace quillbox::cli {

class Batch {
 public:
  using Operation = containers::FileBatch::Operation;

  // Walks the folders among the files of `options` (with -r).
  Batch(const Options& options, containers::BatchKind kind, CliHost& host);

  std::size_t FileCount() const { return files_.FileCount(); }
  const containers::FileBatch& Files() const { return files_; }

  // Runs `op` on every file; the batch ends itself (see FileBatch), also when
  // an error or an ending signal ends it early. Returns the exit status,
  // 128 + N after signal N.
  int Run(containers::BatchSummary& summary, const Operation& op);
  containers::FileBatch& Files() { return files_; }

 private:
  containers::BatchKind kind_;
  CliHost& host_;
  containers::FileBatch files_;
};

// The exit status of a finished batch: whatever went worst.
int StatusOf(const containers::BatchSummary& summary);

// Writes "quillbox-cli: message" to standard error.
void Complain(const std::string& message);

}  // namespace quillbox::cli
