/*
 * Works through a list of named files and folders in a fixed order, running one operation on each
 * wanted file and adding its outcome to a summary. The constructor walks the folders and fixes the
 * count and sizes; Run then follows the same list, checking before each file for a stop and for
 * files to be left alone. The counters Run keeps are what Conclude reports, so it comes after Run,
 * as does the removal of emptied folders. Calls to LeaveAlone must come before Run to have an
 * effect on it.
 */
#include "containers/file_batch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "containers/file_names.h"
#include "containers/secure_deletion.h"
#include "platform/file_name.h"
#include "platform/file_system.h"

namespace quillbox::containers {
namespace {

// A folder itself, not a link to one: links are never followed.
bool IsFolder(const std::string& path) {
  return platform::DirectoryExists(path) && !platform::IsSymbolicLink(path);
}

std::string Files(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " file" : " files");
}

// What a decryption takes up: file containers, and with hidden names on,
// files named like a hidden one.
bool LooksEncrypted(const std::string& path, bool encryptFileNames) {
  return ClassifyName(path) == NameClass::FileContainer ||
         (encryptFileNames && LooksLikeHiddenName(path));
}

// "/home/u/docs//" becomes "/home/u/docs"; a lone "/" stays, as the path is never shortened to
// nothing.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FileBatch::FileBatch(std::vector<std::string> paths, BatchKind kind, Host& host, bool walkFolders)
    : kind_(kind), host_(host) {
  for (auto& path : paths) {
    Item item{std::move(path)};
    if (walkFolders && IsFolder(item.path)) {
      // Taken before the push, so it is the index the new plan will get. An index stays right
      // while plans_ grows, where a pointer to a plan would not.
      item.plan = static_cast<int>(plans_.size());
      plans_.push_back(FolderPlan::Make(item.path));
      for (const auto& entry : plans_.back().Entries()) {
        // RunPlan applies the same test. The two must agree, or the count and sizes would not
        // match the files worked on.
        if (entry.kind != FolderEntry::Kind::File || !Wants(entry.path)) continue;
        ++fileCount_;
        sizes_.push_back(entry.size);
      }
    } else {
      ++fileCount_;
      // A size that cannot be read still takes its place as 0, so sizes_ keeps one entry for each
      // counted file.
      sizes_.push_back(platform::FileSize(item.path).value_or(0));
    }
    items_.push_back(std::move(item));
  }
}

// The hidden-names setting is read from the host at each call, during construction and again
// during Run, so it must not change between them.
bool FileBatch::Wants(const std::string& path) const {
  switch (kind_) {
    case BatchKind::Encrypt:
      return !IsAlreadyEncrypted(path, host_.EncryptFileNames());
    case BatchKind::Decrypt:
      return LooksEncrypted(path, host_.EncryptFileNames());
    case BatchKind::Delete:
      return true;
  }
  return true;
}

void FileBatch::LeaveAlone(const std::string& path, std::string why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  // Device and inode identify the file itself, so it is recognised under another path or a hard
  // link too.
  leaveAlone_.push_back({st.st_dev, st.st_ino, std::move(why)});
}

// Both the name itself and what it leads to are compared: a link to the file
// is no more to be worked on than the file.
bool FileBatch::MeetsLeftAlone(const std::string& path) {
  if (leaveAlone_.empty()) return false;
  struct stat named {
  }, followed{};
  // lstat looks at the name itself and stat at what it leads to; for an ordinary file both give
  // the same answer. When both fail, nothing matches and the path goes on to the operation.
  const bool haveNamed = ::lstat(path.c_str(), &named) == 0;
  const bool haveFollowed = ::stat(path.c_str(), &followed) == 0;
  for (const auto& file : leaveAlone_) {
    const auto is = [&](const struct stat& st) {
      return st.st_dev == file.device && st.st_ino == file.inode;
    };
    if ((haveNamed && is(named)) || (haveFollowed && is(followed))) {
      host_.Log("Leaving " + path + " alone: " + file.why);
      return true;
    }
  }
  return false;
}

bool FileBatch::Run(BatchSummary& summary, const Operation& op,
                    const std::function<bool()>& stopRequested) {
  // Kept in the object because RunFile and RunPlan both ask it before a file. It may be empty,
  // which means the batch is never stopped.
  stopRequested_ = stopRequested;
  for (const auto& item : items_) {
    const bool goOn =
        item.plan < 0 ? RunFile(item.path, summary, op) : RunPlan(plans_[item.plan], summary, op);
    if (!goOn) {
      stopped_ = true;
      return false;
    }
  }
  return true;
}

bool FileBatch::RunFile(const std::string& path, BatchSummary& summary, const Operation& op) {
  // Asked before the file counts as reached. With 5 files and a stop ahead of the third, reached_
  // is 2 and Conclude reports 3 not reached.
  if (stopRequested_ && stopRequested_()) return false;
  ++reached_;
  // A named file breaks the run of folder lines, so the next file in a folder announces that
  // folder again, even if it is the same one.
  lastFolder_.clear();
  if (!MeetsLeftAlone(path)) {
    summary.Add(!CheckNamed || CheckNamed(path) ? op(path) : Outcome::Skipped);
  }
  // Called for a file left alone too, since that file has an entry in sizes_ and progress has to
  // move past it.
  Finished();
  return true;
}

bool FileBatch::RunPlan(const FolderPlan& plan, BatchSummary& summary, const Operation& op) {
  for (const auto& entry : plan.Entries()) {
    if (entry.kind == FolderEntry::Kind::Folder) continue;
    if (entry.kind == FolderEntry::Kind::Skipped) {
      // Skipped entries and unwanted files were not counted by the constructor, so they touch
      // neither reached_ nor Finished.
      host_.Log(entry.reason);
      summary.Add(Outcome::Skipped);
      continue;
    }
    if (!Wants(entry.path)) {
      ++leftAlone_;
      continue;
    }
    if (stopRequested_ && stopRequested_()) return false;
    ++reached_;
    Announce(plan.Entries()[entry.folder].path);
    // The walk took place before the first file was worked on, so the entry is checked again just
    // before its own turn.
    if (!plan.StillInPlace(entry)) {
      host_.Log("Skipping " + entry.path + ": it was moved or replaced after its folder was read");
      summary.Add(Outcome::Skipped);
    } else if (!MeetsLeftAlone(entry.path)) {
      summary.Add(op(entry.path));
    }
    Finished();
  }
  return true;
}

void FileBatch::Finished() {
  if (FileFinished) FileFinished();
}

void FileBatch::Announce(const std::string& folder) {
  if (folder == lastFolder_) return;
  host_.Log("In folder " + folder);
  lastFolder_ = folder;
}

// Deepest first, so a folder comes after everything it holds; a folder that
// still holds anything (a file that was skipped, a link) stays.
void FileBatch::RemoveEmptiedFolders() {
  for (const auto& plan : plans_) {
    const auto& entries = plan.Entries();
    // Going backwards lets an inner folder be removed before the outer one is tried, which may
    // then be empty as well.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      if (e->kind != FolderEntry::Kind::Folder) continue;
      const int error = plan.RemoveIfEmpty(*e);
      if (error == 0) {
        host_.Log("Removed folder " + e->path);
      } else if (error == ENOTEMPTY) {
        // An expected result rather than a failure, so it gets plain wording instead of the
        // system's error text.
        host_.Log("Kept folder " + e->path + ": it is not empty");
      } else if (error == ESTALE) {
        host_.Log("Kept folder " + e->path + ": it was moved or replaced after it was read");
      } else {
        host_.Log("Kept folder " + e->path + ": " + std::strerror(error));
      }
    }
  }
}

void FileBatch::Conclude(const std::string& whyStopped) {
  // Two wordings are enough: a deletion wants every file, so its leftAlone_ stays 0.
  if (leftAlone_ > 0) {
    host_.Log(Files(leftAlone_) + " in the folders left as they are: " +
              (kind_ == BatchKind::Encrypt ? "encrypted already" : "not file containers"));
  }
  if (stopped_) {
    host_.Log(whyStopped + ": stopped after the file in progress; " + Files(fileCount_ - reached_) +
              " not reached, left as they are");
  }
}

ContainerCount CountContainers(const std::vector<std::string>& paths, bool encryptFileNames) {
  ContainerCount count;
  // A document counts as encrypted: encrypting it again is refused, and
  // decrypting it says to open it in the editor.
  const auto add = [&](const std::string& path) {
    // The condition picks one of the two counters, and the increment applies to the one picked.
    ++(IsAlreadyEncrypted(path, encryptFileNames) ? count.encrypted : count.plain);
  };
  for (const std::string& path : paths) {
    if (!IsFolder(path)) {
      add(path);
      continue;
    }
    // Only File entries are counted; subfolders and what the walk skipped add to neither number.
    const FolderPlan plan = FolderPlan::Make(path);
    for (const auto& entry : plan.Entries()) {
      if (entry.kind == FolderEntry::Kind::File) add(entry.path);
    }
  }
  return count;
}

// Naming "/home/u/docs/" among 3 paths that hold 12 files asks about "docs plus 2 other items: 12
// files, and the folders left empty". The paths are counted by the caller, the files by the batch.
std::string SecureDeleteBatchQuestion(const std::string& named, std::size_t count,
                                      const FileBatch& batch) {
  const std::string first = WithoutTrailingSlashes(named);
  if (!batch.HasFolders()) return SecureDeleteQuestion(first, count);
  std::string question = "Do you realy want to delete " + platform::FileNameOf(first);
  if (count > 1) question += " plus " + std::to_string(count - 1) + " other items";
  return question + ": " + std::to_string(batch.FileCount()) + " files, and the folders left empty";
}

}  // namespace quillbox::containers
