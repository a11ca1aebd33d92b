// The files of one encrypt, decrypt or shred command: the files named on the
// command line in their order and, with -r, what the named folders hold,
// walked before any work starts (so the count is known and the outputs the
// work creates are never taken up again).
//
// Every file goes through the same per-file operation as a named file, and
// the summary line counts them all. Inside a folder, files the command is
// not for (what is encrypted already, for encrypt; what is not a file
// container, for decrypt) are left alone without a line of their own and
// counted in one line at the end, so that running a command on a folder
// twice does nothing the second time and says so. What the walk skipped
// (links, named pipes, folders that cannot be read) is logged and counted as
// skipped. SIGINT stops the batch between two files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "containers/batch_summary.h"
#include "containers/folder_walk.h"
#include "containers/outcome.h"

namespace quillbox::cli {

class Batch {
 public:
  using Operation = std::function<containers::Outcome(const std::string&)>;

  // Walks the folders among the files of `options` (with -r).
  Batch(const Options& options, CliHost& host);

  // The files the command will be run on: the named ones and the ones in
  // folders that it is for.
  std::size_t FileCount() const { return fileCount_; }
  bool HasFolders() const { return !plans_.empty(); }

  // Runs `op` on every file, ending with the summary line, also when an error
  // ends the batch early (then the files not reached are not counted).
  // Returns the exit status. `deletion` adds what shred needs: the count of
  // deleted files before the summary, and the removal of the folders the
  // batch emptied.
  int Run(containers::BatchSummary& summary, const Operation& op, bool deletion = false);

 private:
  struct Item {
    std::string path;
    int plan = -1;  // the index in plans_ of a walked folder
  };
  // Whether a file found in a folder is for this command.
  bool Wants(const std::string& path) const;
  // False when SIGINT stopped the batch before the file.
  bool RunFile(const std::string& path, containers::BatchSummary& summary, const Operation& op,
               const StopOnInterrupt& stop);
  bool RunPlan(const containers::FolderPlan& plan, containers::BatchSummary& summary,
               const Operation& op, const StopOnInterrupt& stop);
  // Says which folder the next log lines are about, unless the last one did.
  void Announce(const std::string& folder);
  void RemoveEmptiedFolders();
  void Conclude(const containers::BatchSummary& summary, bool deletion);

  const Options& options_;
  CliHost& host_;
  std::vector<Item> items_;
  std::vector<containers::FolderPlan> plans_;
  std::size_t fileCount_ = 0;
  std::size_t reached_ = 0;
  std::size_t leftAlone_ = 0;
  bool interrupted_ = false;
  std::string lastFolder_;  // the folder the last "In folder" line named
};

// The exit status of a finished batch: whatever went worst.
int StatusOf(const containers::BatchSummary& summary);

// Writes "quillbox-cli: message" to standard error.
void Complain(const std::string& message);

}  // namespace quillbox::cli
