/*
 * Creates an output out of sight, takes its bytes through a wrapper that retypes file errors, and
 * names it once its data is synced. An empty temporary_ means the file has no name yet: it decides
 * whether LinkAs links or renames, and whether the destructor has a name to remove. Complete comes
 * before the ordered publishing, whose callback reveals the file. Named then ends the object's
 * ownership of the file on disk, so the destructor leaves it in place.
 */
#include "containers/files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "containers/files/publishing.h"
#include "containers/format/file_names.h"
#include "platform/file_name.h"
#include "platform/temporary_name.h"

namespace quillbox::containers {
namespace {

// Passes everything on to the output's file and turns its failures into
// ETargetError: whatever goes wrong while an output is written is the
// target's failure.
class TargetFile final : public platform::File {
 public:
  explicit TargetFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    return AsTarget([&] { return file_->Read(buffer, count); });
  }
  void Write(const void* buffer, std::size_t count) override {
    AsTarget([&] { file_->Write(buffer, count); });
  }
  std::uint64_t Position() const override { return file_->Position(); }
  void SetPosition(std::uint64_t position) override { file_->SetPosition(position); }
  std::uint64_t Size() const override {
    return AsTarget([&] { return file_->Size(); });
  }
  void SetSize(std::uint64_t size) override {
    AsTarget([&] { file_->SetSize(size); });
  }
  void Flush() override {
    AsTarget([&] { file_->Flush(); });
  }
  void Sync() override {
    AsTarget([&] { file_->Sync(); });
  }
  void Close() override {
    AsTarget([&] { file_->Close(); });
  }
  const std::string& Path() const override { return file_->Path(); }
  int Descriptor() const override { return file_->Descriptor(); }

 private:
  // Runs one call on the wrapped file. An ETargetError passes unchanged, as its handler stands
  // before that of its base class; another EFileError is rebuilt with the same message, path and
  // error number. Other exception types pass through untouched.
  template <typename F>
  static auto AsTarget(F f) -> decltype(f()) {
    try {
      return f();
    } catch (const ETargetError&) {
      throw;
    } catch (const platform::EFileError& e) {
      throw ETargetError(e.what(), e.Path(), e.ErrorNumber());
    }
  }

  std::unique_ptr<platform::File> file_;
};

// The file systems that cannot make a file without a name say so in one of
// these ways.
bool UnnamedUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

}  // namespace

std::unique_ptr<platform::File> AsTargetFile(std::unique_ptr<platform::File> file) {
  return std::make_unique<TargetFile>(std::move(file));
}

std::unique_ptr<platform::File> CreateUnseenFile(platform::FileOpener& opener,
                                                 const platform::Folder& folder,
                                                 const std::string& shown,
                                                 std::string& temporaryName) {
  // Callers take an empty name to mean an unnamed file, so a value from before must not survive
  // the unnamed route.
  temporaryName.clear();
  // A file without a name is linked through /proc; without /proc it could
  // not be given one.
  if (::access("/proc/self/fd", X_OK) == 0) {
    try {
      return AsTargetFile(
          opener.Open({folder.Descriptor(), "", shown}, platform::FileMode::Unnamed));
    } catch (const platform::EFileError& e) {
      // Only a lack of support leads on to the temporary name. A full disk (ENOSPC), for example,
      // is raised here, not tried again under a name.
      if (!UnnamedUnsupported(e.ErrorNumber())) {
        throw ETargetError(e.what(), e.Path(), e.ErrorNumber());
      }
    }
  }
  for (;;) {
    temporaryName = platform::TemporaryName();
    try {
      return AsTargetFile(
          opener.Open({folder.Descriptor(), temporaryName, shown}, platform::FileMode::CreateNew));
    } catch (const platform::EFileError& e) {
      // Lost a race for a random name: draw again; any other failure stands.
      if (e.ErrorNumber() != EEXIST) throw ETargetError(e.what(), e.Path(), e.ErrorNumber());
    }
  }
}

OutputFile::OutputFile(platform::FileOpener& opener, const platform::Folder& folder,
                       std::string target)
    : folder_(folder), target_(std::move(target)) {
  Create(opener);
}

// ownFolder_ is declared before folder_ and so is initialised first; swapping the two members
// would bind the reference through a null pointer.
OutputFile::OutputFile(platform::FileOpener& opener, const std::string& target)
    : ownFolder_(std::make_unique<platform::Folder>(platform::Folder::Holding(target))),
      folder_(*ownFolder_),
      target_(platform::FileNameOf(target)) {
  Create(opener);
}

void OutputFile::Create(platform::FileOpener& opener) {
  file_ = CreateUnseenFile(opener, folder_, folder_.PathOf(target_), temporary_);
}

OutputFile::~OutputFile() {
  if (published_) return;
  // The name is removed only if it still leads to the open file, compared by inode and device, so
  // a different file that has taken the name is spared. This comes before Close, because the open
  // descriptor keeps the inode number from being reused.
  const auto held = platform::IdentityOf(file_->Descriptor());
  if (!temporary_.empty() && held) {
    const auto seen = folder_.Examine(temporary_);
    if (seen && seen->identity.inode == held->inode && seen->identity.device == held->device) {
      ::unlinkat(folder_.Descriptor(), temporary_.c_str(), 0);
    }
  }
  try {
    file_->Close();
  } catch (...) {
    // The file is being thrown away; its removal is what counts.
  }
}

void OutputFile::Fail(const char* what, int error_number) const {
  const std::string shown = folder_.PathOf(target_);
  throw ETargetError(platform::DescribeFailure(what, shown, error_number), shown, error_number);
}

void OutputFile::Complete(const platform::FileAttributes& attributes) {
  // Buffered bytes go out before the times are set; written later, they would change the
  // modification time again.
  file_->Flush();
  if (!platform::ApplyAttributes(file_->Descriptor(), attributes)) Fail("Cannot write file", errno);
}

// Neither way replaces an existing entry, so a taken name shows as EEXIST and the caller can try
// another. The /proc entry is a symbolic link to the open file, hence AT_SYMLINK_FOLLOW.
bool OutputFile::LinkAs(const std::string& name) {
  int result;
  if (temporary_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(file_->Descriptor());
    result =
        ::linkat(AT_FDCWD, self.c_str(), folder_.Descriptor(), name.c_str(), AT_SYMLINK_FOLLOW);
  } else {
    result = folder_.RenameNoReplace(temporary_, name) ? 0 : -1;
  }
  if (result == 0) return true;
  if (errno == EEXIST) return false;
  // Saved at once, since building the message may change errno.
  const int e = errno;
  const std::string shown = folder_.PathOf(name);
  throw ETargetError(platform::DescribeFailure("Cannot create file", shown, e), shown, e);
}

std::string OutputFile::Named(const std::string& name) {
  // Set before Close, so that if closing raises, the destructor still leaves the published file
  // alone.
  published_ = true;
  temporary_.clear();
  file_->Close();
  return folder_.PathOf(name);
}

void OutputFile::FolderNotSynced(const std::string& shown, int error_number) {
  throw ETargetError("Cannot write file \"" + shown + "\". The folder could not be synced (" +
                         std::strerror(error_number) + ").",
                     shown, error_number);
}

void OutputFile::PublishOver(const platform::FileAttributes& attributes) {
  Complete(attributes);
  // With no group each wait is served on the spot, which RunHere depends on: it terminates the
  // program if the step stops at a wait.
  PublishInOrder(nullptr, folder_, *file_, [&] { return RevealOver(); }).RunHere();
}

std::string OutputFile::RevealOver() {
  const auto existing = folder_.Examine(target_);
  // A missing target is no obstacle: the rename below then simply gives the file that name.
  if (existing && existing->kind != platform::FolderEntryInfo::Kind::File) {
    const std::string shown = folder_.PathOf(target_);
    throw ETargetError("Cannot replace \"" + shown + "\": it is not a regular file.", shown,
                       EEXIST);
  }
  if (temporary_.empty()) {
    // A name first, so that the rename below can put it over the target.
    std::string name = platform::TemporaryName();
    while (!LinkAs(name)) name = platform::TemporaryName();
    // Recorded as soon as the link exists, so that the destructor removes this name if the rename
    // fails.
    temporary_ = name;
  }
  // One rename swaps the files: whoever opens the target's name gets either the whole old file or
  // the whole new one, with no moment in which the name is absent.
  if (::renameat(folder_.Descriptor(), temporary_.c_str(), folder_.Descriptor(), target_.c_str()) !=
      0) {
    Fail("Cannot create file", errno);
  }
  return Named(target_);
}

std::string OutputFile::Publish(const platform::FileAttributes& attributes) {
  Complete(attributes);
  return *PublishInOrder(nullptr, folder_, *file_, [&] { return Reveal(); }).RunHere();
}

std::string OutputFile::Reveal() {
  // The attempt to take the name is itself the test for whether it is free, which leaves no gap
  // between check and use. If "report.pdf" is taken, LinkAs answers false, MakeUniquePath changes
  // the path, and the next attempt uses the result; the path returned may therefore differ from
  // the target.
  std::string path = target_;
  while (!LinkAs(platform::FileNameOf(path))) MakeUniquePath(folder_, path);
  return Named(platform::FileNameOf(path));
}

}  // namespace quillbox::containers
