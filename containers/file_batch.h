// The files of one encrypt, decrypt or secure-delete batch, in the window and
// in the command-line companion alike: the files named (chosen in a dialog,
// dropped, given as arguments) in their order and what the named folders
// hold, walked before any work starts, so that the count and the total size
// are known up front and the outputs the work creates are never taken up
// again.
//
// Every file goes through the same per-file operation as a named file, and
// the summary line counts them all. Inside a folder, files the batch is not
// for (what is encrypted already, for encryption; what is not a file
// container, for decryption) are left alone without a line of their own and
// counted in one line at the end, so that running a batch on a folder twice
// does nothing the second time and says so. What the walk skipped (links,
// named pipes, folders that cannot be read) is logged and counted as
// skipped. A stop takes effect between two files, never inside one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "containers/batch_summary.h"
#include "containers/folder_walk.h"
#include "containers/host.h"
#include "containers/outcome.h"

namespace quillbox::containers {

enum class BatchKind { Encrypt, Decrypt, Delete };

class FileBatch {
 public:
  using Operation = std::function<Outcome(const std::string&)>;

  // Walks the folders among `paths` when `walkFolders`; otherwise a folder
  // is handed on like a file (to `CheckNamed`, see below).
  FileBatch(std::vector<std::string> paths, BatchKind kind, Host& host, bool walkFolders);

  // The files the batch will work on: the named ones and the ones in folders
  // that it is for.
  std::size_t FileCount() const { return fileCount_; }
  // Their sizes as seen before the work, in the order of the work (0 for a
  // named path that is not a readable file).
  const std::vector<std::uint64_t>& Sizes() const { return sizes_; }
  bool HasFolders() const { return !plans_.empty(); }
  BatchKind Kind() const { return kind_; }

  // Asked before a named path (not one found in a folder) is worked on;
  // false counts it as skipped. Unset: every named path is worked on.
  std::function<bool(const std::string&)> CheckNamed;
  // Called after each file of Sizes() is finished, worked on or not.
  std::function<void()> FileFinished;

  // Leaves alone the file `path` names now (a link followed), wherever the
  // batch meets it, named or in a folder, under any of its names: the
  // password file in use, an output named on the command line. Meeting it
  // logs "Leaving <name> alone: <why>"; it counts neither as done nor as
  // skipped. Nothing happens when `path` names nothing.
  void LeaveAlone(const std::string& path, std::string why);

  // Runs `op` on every file until `stopRequested` (asked before each file)
  // says to stop. Returns false when stopped.
  bool Run(BatchSummary& summary, const Operation& op, const std::function<bool()>& stopRequested);
  // After a deletion: removes the walked folders left empty, deepest first,
  // with a line for each folder removed or kept.
  void RemoveEmptiedFolders();
  // The closing lines: the files left alone in the folders, and after a stop
  // "<why>: stopped after the file in progress; N files not reached, left as
  // they are". The count of deleted files and the summary line are the
  // caller's.
  void Conclude(const std::string& whyStopped);

 private:
  struct Item {
    std::string path;
    int plan = -1;  // the index in plans_ of a walked folder
  };
  bool Wants(const std::string& path) const;
  // Logs and returns true when `path` is a file to leave alone.
  bool MeetsLeftAlone(const std::string& path);
  bool RunFile(const std::string& path, BatchSummary& summary, const Operation& op);
  bool RunPlan(const FolderPlan& plan, BatchSummary& summary, const Operation& op);
  // Says which folder the next log lines are about, unless the last one did.
  void Announce(const std::string& folder);
  void Finished();

  BatchKind kind_;
  Host& host_;
  std::vector<Item> items_;
  std::vector<FolderPlan> plans_;
  std::vector<std::uint64_t> sizes_;
  std::size_t fileCount_ = 0;
  std::size_t reached_ = 0;
  std::size_t leftAlone_ = 0;
  bool stopped_ = false;
  std::function<bool()> stopRequested_;
  std::string lastFolder_;  // the folder the last "In folder" line named
  struct LeftAlone {
    std::uint64_t device, inode;
    std::string why;
  };
  std::vector<LeftAlone> leaveAlone_;
};

// What a set of files and folders holds (folders walked, links not
// followed): how many files are encrypted already by their names (the ones an
// encryption leaves alone) and how many are not. Tells whether an encryption or a decryption is
// meant.
struct ContainerCount {
  std::size_t encrypted = 0;
  std::size_t plain = 0;
};
ContainerCount CountContainers(const std::vector<std::string>& paths, bool encryptFileNames);

// The question before a secure deletion of `count` named paths, `named`
// being the one it names: the design's question for files alone; with
// folders, how many files they hold and that the folders left empty go too.
std::string SecureDeleteBatchQuestion(const std::string& named, std::size_t count,
                                      const FileBatch& batch);

}  // namespace quillbox::containers
