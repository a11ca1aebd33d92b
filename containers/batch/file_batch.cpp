#include "containers/batch/file_batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "containers/files/leftovers.h"
#include "containers/files/output_file.h"
#include "containers/files/secure_deletion.h"
#include "containers/format/file_kind.h"
#include "platform/file_name.h"
#include "platform/file_opener.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/memory_lock.h"

namespace quillbox::containers {
namespace {

// A folder itself, not a link to one: links are never followed.
bool IsFolder(const std::string& path) {
  return platform::DirectoryExists(path) && !platform::IsSymbolicLink(path);
}

std::string Files(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " file" : " files");
}

// What a decryption takes up by the name: file containers, and files named
// like a hidden one, with hidden names on or off (the option only decides how
// new containers are named).
bool DecryptionTakes(FileKind named) {
  return named == FileKind::FileContainer || named == FileKind::HiddenNameContainer;
}

// A braced name that is only a name: a decryption meets such files in folders
// (templates, a program's own files), and their content, unlike a
// container's, is not random data.
bool HiddenNameOnly(const platform::Folder& folder, const std::string& name) {
  return KindOfName(name) == FileKind::HiddenNameContainer &&
         KindOf(folder, name, false, platform::SystemFileOpener()) != FileKind::HiddenNameContainer;
}

// What an encryption takes up: what is not a container of any sort. A braced
// name while hidden names are off is one only when its content says so, so
// that neither a hidden-name container (another run's, or one received) is
// encrypted a second time nor a file merely named in braces is left out.
bool EncryptionTakes(const std::string& path, bool hiddenNamesOn) {
  const FileKind named = KindOfName(path);
  if (named != FileKind::HiddenNameContainer || hiddenNamesOn) {
    return !NameSaysEncrypted(named, hiddenNamesOn);
  }
  try {
    return KindOf(platform::Folder::Holding(path), platform::FileNameOf(path), false,
                  platform::SystemFileOpener()) == FileKind::Plain;
  } catch (const platform::EFileError&) {
    // No folder, no file: nothing to encrypt.
    return false;
  }
}

// A walked file that is ours to take up at all: not the temporary file of
// an interrupted run.
bool IsWorkFile(const FolderEntry& entry) {
  return entry.kind == FolderEntry::Kind::File && KindOfName(entry.name) != FileKind::Temporary;
}

// A group's limits: enough files that the device's waits cost little per
// file, few enough that a stop is never long in coming.
constexpr std::size_t kGroupFiles = 64;
constexpr std::uint64_t kGroupBytes = 32 << 20;
// A file in hand holds up to three descriptors (the file, its output, the
// container read back for the overwrite); the files in hand leave this many
// of the process's limit to the folders and the rest.
constexpr std::size_t kDescriptorsPerFile = 3;
constexpr std::uint64_t kDescriptorsSpared = 64;
// A file this large costs far more to write than to wait for, so it gains
// nothing from a group: it goes alone, neither waiting for the small ones nor
// holding them back, and its progress is its own.
constexpr std::uint64_t kAloneBytes = 8 << 20;

}  // namespace

GroupShape GroupShapeFor(std::optional<std::uint64_t> descriptorLimit) {
  if (!descriptorLimit) return {kGroupFiles, GroupShape::kMostGroups};
  const std::uint64_t limit = *descriptorLimit;
  const std::uint64_t spared = std::min(kDescriptorsSpared, limit / 2);
  const std::uint64_t files = std::max<std::uint64_t>(1, (limit - spared) / kDescriptorsPerFile);
  GroupShape shape;
  shape.files = static_cast<std::size_t>(std::min<std::uint64_t>(files, kGroupFiles));
  shape.groups = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(files / shape.files, 1, GroupShape::kMostGroups));
  return shape;
}

FileBatch::FileBatch(std::vector<std::string> paths, BatchKind kind, Host& host, bool walkFolders)
    : kind_(kind), host_(host), shape_(GroupShapeFor(platform::DescriptorLimit())) {
  for (auto& path : paths) {
    // Every later look at the operand (a folder or not, a link or not, its
    // log lines) sees the entry it names: "link/" is the link.
    Item item{platform::NamedPath(std::move(path))};
    // A link that leads to a folder is planned too: the walk refuses to
    // open it and says so, as it does for a folder swapped for a link.
    if (walkFolders && platform::DirectoryExists(item.path)) {
      item.plan = static_cast<int>(plans_.size());
      plans_.push_back(FolderPlan::Make(item.path));
      for (const auto& entry : plans_.back().Entries()) {
        if (!IsWorkFile(entry) || !Wants(entry)) continue;
        ++fileCount_;
        sizes_.push_back(entry.size);
      }
    } else {
      ++fileCount_;
      sizes_.push_back(platform::FileSize(item.path).value_or(0));
    }
    items_.push_back(std::move(item));
  }
}

bool FileBatch::HasFolders() const {
  return std::any_of(plans_.begin(), plans_.end(), [](const FolderPlan& plan) {
    return !plan.Entries().empty() && plan.Entries().front().kind == FolderEntry::Kind::Folder;
  });
}

bool FileBatch::Wants(const FolderEntry& entry) const {
  switch (kind_) {
    case BatchKind::Encrypt:
      return EncryptionTakes(entry.path, host_.EncryptFileNames());
    case BatchKind::Decrypt:
    case BatchKind::Verify:
      return DecryptionTakes(KindOfName(entry.name));
    case BatchKind::Delete:
      return true;
  }
  return true;
}

void FileBatch::LeaveAlone(const std::string& path, const std::string& why) {
  const auto identity = platform::IdentityOf(path);
  if (identity) untouchables_.push_back({identity->device, identity->inode, why});
}

bool FileBatch::LeftAlone(std::uint64_t device, std::uint64_t inode, const std::string& path) {
  for (const auto& u : untouchables_) {
    if (u.device != device || u.inode != inode) continue;
    host_.Log("Leaving " + path + " alone: " + u.why);
    return true;
  }
  return false;
}

bool FileBatch::Run(BatchSummary& summary, const Operation& op, const StopReason& stop) {
  stop_ = stop;
  const platform::KeepSecretPagesLocked keptForTheNextFile;
  bool completed = false;
  try {
    completed = RunAll(summary, op);
    EndGroups();
  } catch (...) {
    // The file the error came from did not get done; the others in hand are
    // finished if they can be, else abandoned, which removes what they had
    // not published.
    Count(summary, "", Outcome::Failed);
    try {
      EndGroups();
    } catch (...) {
    }
    Conclude(summary);
    throw;
  }
  if (error_) {
    Conclude(summary);
    if (ErrorFrom) ErrorFrom(errorPath_);
    std::rethrow_exception(error_);
  }
  if (completed && kind_ == BatchKind::Delete) RemoveEmptiedFolders();
  Conclude(summary);
  return completed;
}

bool FileBatch::RunAll(BatchSummary& summary, const Operation& op) {
  for (const auto& item : items_) {
    const bool goOn =
        item.plan < 0 ? RunFile(item.path, summary, op) : RunPlan(plans_[item.plan], summary, op);
    if (!goOn) {
      stopped_ = !error_;
      return false;
    }
  }
  return true;
}

void FileBatch::StartInGroup(FileToStart file, BatchSummary& summary, const Operation& op) {
  if (InHand(file.identity)) {
    // A file met again waits until its first operation has ended.
    EndGroups();
  } else if (file.size >= kAloneBytes || filling_->bytes + file.size > kGroupBytes) {
    HandOver();
  }
  // The served groups go on wherever the device is done with them.
  for (Group* group : served_) group->device.Advance(false);
  filling_->folders.push_back(file.folder);
  filling_->files.insert(file.identity);
  filling_->bytes += file.size;
  filling_->device.Start(
      op(*file.folder, file.name, filling_->device),
      [this, path = file.path, &summary](Outcome outcome, std::exception_ptr error) {
        Ended(path, outcome, error, summary);
      });
  if (filling_->device.Size() >= shape_.files || filling_->bytes >= kGroupBytes ||
      file.size >= kAloneBytes) {
    HandOver();
  }
}

bool FileBatch::InHand(const std::pair<std::uint64_t, std::uint64_t>& identity) const {
  if (filling_->files.contains(identity)) return true;
  for (const Group* group : served_)
    if (group->files.contains(identity)) return true;
  return false;
}

std::size_t FileBatch::FilesInHand() const {
  std::size_t count = filling_->device.Size();
  for (const Group* group : served_) count += group->device.Size();
  return count;
}

void FileBatch::Ended(const std::string& path, Outcome outcome, const std::exception_ptr& error,
                      BatchSummary& summary) {
  Count(summary, path, outcome);
  if (error && !error_) {
    error_ = error;
    errorPath_ = path;
  } else if (error) {
    // Only the first error leaves Run; the others in its group are said here.
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      host_.Log(std::string("Error: ") + e.what());
    } catch (...) {
      host_.Log("Error: " + path + " could not be finished");
    }
  }
  if (FileEnded) FileEnded(path, outcome);
  Finished();
}

void FileBatch::HandOver() {
  if (filling_->device.Size() == 0) {
    // Its files ended without waiting for the device (skipped ones).
    filling_->Clear();
    return;
  }
  served_.push_back(filling_);
  served_.back()->device.Advance(false);
  // One group in hand stays free to fill.
  while (served_.size() >= shape_.groups) EndOldest();
  for (std::size_t i = 0; i < shape_.groups; ++i) {
    if (std::find(served_.begin(), served_.end(), &groups_[i]) == served_.end()) {
      filling_ = &groups_[i];
      break;
    }
  }
}

void FileBatch::EndOldest() {
  Group* oldest = served_.front();
  oldest->device.Drain();
  oldest->Clear();
  served_.pop_front();
}

void FileBatch::EndGroups() {
  HandOver();
  while (!served_.empty()) EndOldest();
}

bool FileBatch::StopNow() {
  // An error in the group ends the batch: no other file starts.
  if (error_) return true;
  if (!stop_) return false;
  const auto why = stop_();
  if (!why) return false;
  whyStopped_ = *why;
  return true;
}

void FileBatch::Tidy(const platform::Folder& folder) {
  // A verification changes nothing, not even what an interrupted run left.
  if (kind_ == BatchKind::Verify) return;
  const auto identity = platform::IdentityOf(folder.Descriptor());
  if (!identity || !tidied_.insert({identity->device, identity->inode}).second) return;
  RemoveLeftovers(host_, folder, platform::SystemFileOpener());
}

bool FileBatch::RunFile(const std::string& path, BatchSummary& summary, const Operation& op) {
  if (StopNow()) return false;
  ++reached_;
  lastFolder_.clear();
  const auto identity = platform::IdentityOf(path);
  if (identity && LeftAlone(identity->device, identity->inode, path)) {
    Finished();
    return true;
  }
  SharedFolder folder;
  try {
    folder = std::make_shared<platform::Folder>(platform::Folder::Holding(path));
    Tidy(*folder);
  } catch (const platform::EFileError&) {
    // No folder, no file: the operation would find nothing either.
  }
  if (KindOfName(path) == FileKind::Temporary) {
    host_.Log("Skipping " + path + ": it is a temporary file of an interrupted run");
  } else if ((!CheckNamed || CheckNamed(path)) && folder) {
    FileToStart file{folder, platform::FileNameOf(path), path, 0, {}};
    if (identity) {
      file.size = identity->size;
      file.identity = {identity->device, identity->inode};
    }
    StartInGroup(std::move(file), summary, op);
    return true;
  }
  Count(summary, path, Outcome::Skipped);
  Finished();
  return true;
}

bool FileBatch::RunPlan(const FolderPlan& plan, BatchSummary& summary, const Operation& op) {
  const auto& entries = plan.Entries();
  SharedFolder folder;
  std::size_t folderIndex = FolderEntry::kNoFolder;
  for (const auto& entry : entries) {
    if (entry.kind == FolderEntry::Kind::Folder) {
      // Every folder of the walk is tidied, also one with no file left to
      // work on: a run interrupted at its last file there left the
      // temporary file behind.
      const auto index = static_cast<std::size_t>(&entry - entries.data());
      if (kind_ == BatchKind::Verify) continue;
      auto opened = plan.OpenFolderAt(index);
      if (!opened) continue;
      folder = std::make_shared<platform::Folder>(std::move(*opened));
      folderIndex = index;
      Tidy(*folder);
      continue;
    }
    if (entry.kind == FolderEntry::Kind::Skipped) {
      if (entry.special.empty()) {
        host_.Log(entry.reason);
        Count(summary, entry.path, Outcome::Skipped);
        continue;
      }
      // Links are never followed and pipes or devices hold no file: leaving
      // them is the policy, not a failure, so a tree holding one still ends
      // as done.
      Announce(entries[entry.folder].path);
      host_.Log("Leaving " + entry.path + " alone: it is " + entry.special);
      ++leftAloneSpecial_;
      continue;
    }
    if (!IsWorkFile(entry)) continue;
    const auto openFolder = [&] {
      if (entry.folder == folderIndex) return;
      auto opened = plan.OpenFolderAt(entry.folder);
      folder = opened ? std::make_shared<platform::Folder>(std::move(*opened)) : nullptr;
      folderIndex = entry.folder;
      if (folder) Tidy(*folder);
    };
    if (!Wants(entry)) {
      if (!NotEncryptedAfterAll(entry, openFolder, folder)) {
        ++leftAlone_;
        continue;
      }
      Announce(entries[entry.folder].path);
      Count(summary, entry.path, NotAContainer(host_, entry.name));
      continue;
    }
    if (StopNow()) return false;
    ++reached_;
    Announce(entries[entry.folder].path);
    if (LeftAlone(entry.device, entry.inode, entry.path)) {
      Finished();
      continue;
    }
    openFolder();
    const auto seen = folder ? folder->Examine(entry.name) : std::nullopt;
    if (!seen || seen->identity.device != entry.device || seen->identity.inode != entry.inode) {
      host_.Log("Skipping " + entry.path + ": it was moved or replaced after its folder was read");
      Count(summary, entry.path, Outcome::Skipped);
    } else if (kind_ != BatchKind::Encrypt && kind_ != BatchKind::Delete &&
               HiddenNameOnly(*folder, entry.name)) {
      ++leftAlone_;
    } else {
      StartInGroup({folder, entry.name, entry.path, entry.size, {entry.device, entry.inode}},
                   summary, op);
      continue;
    }
    Finished();
  }
  return true;
}

// An encryption leaves a file with an encrypted file's name alone only when
// its content looks encrypted too (see KindOf); the file the batch must not
// take up stays out of it, as before.
bool FileBatch::NotEncryptedAfterAll(const FolderEntry& entry,
                                     const std::function<void()>& openFolder,
                                     const SharedFolder& folder) {
  if (kind_ != BatchKind::Encrypt) return false;
  for (const auto& u : untouchables_) {
    if (u.device == entry.device && u.inode == entry.inode) return false;
  }
  openFolder();
  if (!folder) return false;
  const auto seen = folder->Examine(entry.name);
  if (!seen || seen->identity.device != entry.device || seen->identity.inode != entry.inode) {
    return false;
  }
  return KindOf(*folder, entry.name, host_.EncryptFileNames(), platform::SystemFileOpener()) ==
         FileKind::PlainUnderContainerName;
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

void FileBatch::Conclude(const BatchSummary& summary) {
  if (leftAlone_ > 0) {
    host_.Log(Files(leftAlone_) + " in the folders left as they are: " +
              (kind_ == BatchKind::Encrypt ? "encrypted already" : "not file containers"));
  }
  if (leftAloneSpecial_ > 0) {
    host_.Log(std::to_string(leftAloneSpecial_) +
              (leftAloneSpecial_ == 1 ? " symbolic link or special file"
                                      : " symbolic links and special files") +
              " in the folders left as they are");
  }
  if (stopped_) {
    host_.Log(whyStopped_ + ": stopped after the file in progress; " +
              Files(fileCount_ - reached_) + " not reached, left as they are");
  }
  if (kind_ == BatchKind::Delete) host_.Log(std::to_string(summary.Done()) + " files deleted");
  if (Summarise) {
    Summarise(summary);
  } else {
    host_.Log(summary.Text());
  }
}

void FileBatch::Count(BatchSummary& summary, const std::string& path, Outcome outcome) {
  summary.Add(outcome);
  if (Counted) Counted(path, outcome);
}

ContainerCount CountContainers(const std::vector<std::string>& paths, bool encryptFileNames) {
  ContainerCount count;
  // A document counts as encrypted: encrypting it again is refused, and
  // decrypting it says to open it in the editor. A hidden-name container
  // counts as encrypted with the option off too, as a decryption takes it up
  // either way; a file merely named in braces does not.
  const auto add = [&](const std::string& path) {
    bool encrypted = NameSaysEncrypted(KindOfName(path), encryptFileNames);
    if (!encrypted && KindOfName(path) == FileKind::HiddenNameContainer) {
      try {
        encrypted = !HiddenNameOnly(platform::Folder::Holding(path), platform::FileNameOf(path));
      } catch (const platform::EFileError&) {
        // No folder, no file: it counts as what its name says.
      }
    }
    ++(encrypted ? count.encrypted : count.plain);
  };
  for (const std::string& named : paths) {
    const std::string path = platform::NamedPath(named);
    if (!IsFolder(path)) {
      add(path);
      continue;
    }
    const FolderPlan plan = FolderPlan::Make(path);
    for (const auto& entry : plan.Entries()) {
      if (entry.kind == FolderEntry::Kind::File) add(entry.path);
    }
  }
  return count;
}

std::string SecureDeleteBatchQuestion(const std::string& named, std::size_t count,
                                      const FileBatch& batch) {
  const std::string first = platform::NamedPath(named);
  if (!batch.HasFolders()) return SecureDeleteQuestion(first, count);
  std::string question = "Do you realy want to delete " + platform::FileNameOf(first);
  if (count > 1) question += " plus " + std::to_string(count - 1) + " other items";
  return question + ": " + std::to_string(batch.FileCount()) + " files, and the folders left empty";
}

}  // namespace quillbox::containers
