#include "cli/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/exit_status.h"
#include "containers/file_names.h"
#include "platform/file_system.h"

namespace quillbox::cli {
namespace {

using containers::FolderEntry;
using containers::Outcome;

// A folder itself, not a link to one: links are never followed.
bool IsFolder(const std::string& path) {
  return platform::DirectoryExists(path) && !platform::IsSymbolicLink(path);
}

// What the window's file dialog guarantees: the path names an existing file.
bool CheckIsFile(const std::string& path) {
  if (platform::FileExists(path) || platform::IsSymbolicLink(path)) return true;
  Complain(platform::DirectoryExists(path) ? path + " is a folder; use -r to include what it holds"
                                           : "cannot find " + path);
  return false;
}

std::string Files(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " file" : " files");
}

}  // namespace

int StatusOf(const containers::BatchSummary& summary) {
  if (summary.Skipped() > 0 || summary.Failed() > 0) return kSomeNotDone;
  if (summary.KeptUnverified() > 0) return kSomeKeptUnverified;
  return kAllDone;
}

void Complain(const std::string& message) {
  std::fprintf(stderr, "quillbox-cli: %s\n", message.c_str());
}

Batch::Batch(const Options& options, CliHost& host) : options_(options), host_(host) {
  for (const auto& path : options.files) {
    Item item{path};
    if (options.recursive && IsFolder(path)) {
      item.plan = static_cast<int>(plans_.size());
      plans_.push_back(containers::FolderPlan::Make(path));
      for (const auto& entry : plans_.back().Entries()) {
        if (entry.kind == FolderEntry::Kind::File && Wants(entry.path)) ++fileCount_;
      }
    } else {
      ++fileCount_;
    }
    items_.push_back(std::move(item));
  }
}

bool Batch::Wants(const std::string& path) const {
  switch (options_.command) {
    case Command::Encrypt:
      return !containers::IsAlreadyEncrypted(path, host_.EncryptFileNames());
    case Command::Decrypt:
      return containers::ClassifyName(path) == containers::NameClass::FileContainer ||
             (host_.EncryptFileNames() && containers::LooksLikeHiddenName(path));
    case Command::Shred:
    case Command::Seal:
    case Command::Open:
    case Command::Help:
    case Command::Version:
      return true;
  }
  return true;
}

int Batch::Run(containers::BatchSummary& summary, const Operation& op, bool deletion) {
  const StopOnInterrupt stop;
  try {
    for (const auto& item : items_) {
      const bool goOn = item.plan < 0 ? RunFile(item.path, summary, op, stop)
                                      : RunPlan(plans_[item.plan], summary, op, stop);
      if (!goOn) break;
    }
  } catch (...) {
    Conclude(summary, deletion);
    throw;
  }
  if (deletion && !interrupted_) RemoveEmptiedFolders();
  Conclude(summary, deletion);
  return interrupted_ ? kInterrupted : StatusOf(summary);
}

bool Batch::RunFile(const std::string& path, containers::BatchSummary& summary, const Operation& op,
                    const StopOnInterrupt& stop) {
  if (stop.Requested()) {
    interrupted_ = true;
    return false;
  }
  ++reached_;
  lastFolder_.clear();
  summary.Add(CheckIsFile(path) ? op(path) : Outcome::Skipped);
  return true;
}

bool Batch::RunPlan(const containers::FolderPlan& plan, containers::BatchSummary& summary,
                    const Operation& op, const StopOnInterrupt& stop) {
  for (const auto& entry : plan.Entries()) {
    if (entry.kind == FolderEntry::Kind::Folder) continue;
    if (entry.kind == FolderEntry::Kind::Skipped) {
      host_.Log(entry.reason);
      summary.Add(Outcome::Skipped);
      continue;
    }
    if (!Wants(entry.path)) {
      ++leftAlone_;
      continue;
    }
    if (stop.Requested()) {
      interrupted_ = true;
      return false;
    }
    ++reached_;
    Announce(plan.Entries()[entry.folder].path);
    if (!plan.StillInPlace(entry)) {
      host_.Log("Skipping " + entry.path + ": it was moved or replaced after its folder was read");
      summary.Add(Outcome::Skipped);
      continue;
    }
    summary.Add(op(entry.path));
  }
  return true;
}

void Batch::Announce(const std::string& folder) {
  if (folder == lastFolder_) return;
  host_.Log("In folder " + folder);
  lastFolder_ = folder;
}

// Deepest first, so a folder comes after everything it holds; a folder that
// still holds anything (a file that was skipped, a link) stays.
void Batch::RemoveEmptiedFolders() {
  for (const auto& plan : plans_) {
    const auto& entries = plan.Entries();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      if (e->kind != FolderEntry::Kind::Folder) continue;
      const int error = plan.RemoveIfEmpty(*e);
      if (error == 0) {
        host_.Log("Removed folder " + e->path);
      } else if (error == ENOTEMPTY) {
        host_.Log("Kept folder " + e->path + ": it is not empty");
      } else if (error == ESTALE) {
        host_.Log("Kept folder " + e->path + ": it was moved or replaced after it was read");
      } else {
        host_.Log("Kept folder " + e->path + ": " + std::strerror(error));
      }
    }
  }
}

void Batch::Conclude(const containers::BatchSummary& summary, bool deletion) {
  if (leftAlone_ > 0) {
    host_.Log(Files(leftAlone_) + " in the folders left as they are: " +
              (options_.command == Command::Encrypt ? "encrypted already" : "not file containers"));
  }
  if (interrupted_) {
    host_.Log("Interrupted: stopped after the file in progress; " + Files(fileCount_ - reached_) +
              " not reached, left as they are");
  }
  if (deletion) host_.Log(std::to_string(summary.Done()) + " files deleted");
  host_.Log(summary.Text());
}

}  // namespace quillbox::cli
