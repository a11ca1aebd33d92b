/*
 * Creates a file under a temporary name and turns it into the real one by a rename. The
 * constructor draws names until one can be created and wraps the open file so that its errors
 * carry the target's name. Publishing runs in a fixed order: Finish flushes, sets the attributes,
 * syncs and closes; then comes the rename; then Published sets published_ and syncs the folder.
 * The destructor goes by published_ alone when it decides whether to delete the temporary file.
 */
#include "containers/output_file.h"

#include <cerrno>
#include <cstring>

#include "containers/file_names.h"
#include "platform/file_name.h"
#include "platform/pseudo_random.h"

namespace quillbox::containers {
namespace {

constexpr const char* kTemporaryMark = ".quillbox-incomplete-";
// The longest file name most Linux file systems take.
constexpr std::size_t kMaxNameBytes = 255;

std::string RandomSuffix(std::size_t n) {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  platform::PseudoRandom generator;
  std::string suffix(n, '0');
  // Below gets 36: the array has 37 bytes, and its terminating zero must not be drawn.
  for (char& c : suffix) c = kAlphabet[generator.Below(sizeof kAlphabet - 1)];
  return suffix;
}

// The message of `e` with the temporary path replaced by the target's.
platform::EFileError NamingTarget(const std::exception& e, const std::string& temporary,
                                  const std::string& target) {
  std::string text = e.what();
  for (auto at = text.find(temporary); at != std::string::npos; at = text.find(temporary, at)) {
    text.replace(at, temporary.size(), target);
    // The search goes on behind the inserted text, so the loop ends even if the target itself
    // contained the temporary path.
    at += target.size();
  }
  return platform::EFileError(text);
}

// Passes everything on to the temporary file and, when it fails, raises the
// same error naming the target.
class TargetNamingFile final : public platform::File {
 public:
  TargetNamingFile(std::unique_ptr<platform::File> file, std::string target)
      : file_(std::move(file)), target_(std::move(target)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    return Named([&] { return file_->Read(buffer, count); });
  }
  void Write(const void* buffer, std::size_t count) override {
    Named([&] { file_->Write(buffer, count); });
  }
  std::uint64_t Position() const override { return file_->Position(); }
  void SetPosition(std::uint64_t position) override { file_->SetPosition(position); }
  std::uint64_t Size() const override {
    return Named([&] { return file_->Size(); });
  }
  void SetSize(std::uint64_t size) override {
    Named([&] { file_->SetSize(size); });
  }
  void Flush() override {
    Named([&] { file_->Flush(); });
  }
  void Sync() override {
    Named([&] { file_->Sync(); });
  }
  void Close() override {
    Named([&] { file_->Close(); });
  }
  const std::string& Path() const override { return file_->Path(); }
  int Descriptor() const override { return file_->Descriptor(); }

 private:
  // Runs f and passes its result through, void included. Only EFileError is caught and reworded;
  // any other exception leaves unchanged.
  template <typename F>
  auto Named(F f) const -> decltype(f()) {
    try {
      return f();
    } catch (const platform::EFileError& e) {
      throw NamingTarget(e, file_->Path(), target_);
    }
  }

  std::unique_ptr<platform::File> file_;
  std::string target_;
};

// The temporary name an output of `target` is written under.
std::string TemporaryNameFor(const std::string& target) {
  const std::string name = platform::FileNameOf(target);
  std::string temporary = name + kTemporaryMark + RandomSuffix(6);
  // The mark has 21 bytes and the suffix 6, so a name of up to 228 bytes stays in front of them
  // (228 + 27 = 255). From 229 bytes on the name is dropped, which leaves 31 bytes whatever the
  // target is called.
  if (temporary.size() > kMaxNameBytes) temporary = kTemporaryMark + RandomSuffix(10);
  return platform::JoinFolder(platform::FolderPart(target), temporary);
}

}  // namespace

OutputFile::OutputFile(platform::FileOpener& opener, std::string target)
    : target_(std::move(target)) {
  for (;;) {
    temporary_ = TemporaryNameFor(target_);
    try {
      file_ = std::make_unique<TargetNamingFile>(
          opener.Open(temporary_, platform::FileMode::CreateNew), target_);
      return;
    } catch (const platform::EFileError& e) {
      // Lost a race for a random name: draw again; any other failure stands.
      if (!platform::EntryExists(temporary_)) throw NamingTarget(e, temporary_, target_);
    }
  }
}

OutputFile::~OutputFile() {
  if (published_) return;
  // An exception that left the destructor would end the program, so a failing Close must not get
  // out or keep the deletion from running.
  try {
    file_->Close();
  } catch (...) {
    // The file is being thrown away; its removal is what counts.
  }
  platform::DeleteFile(temporary_);
}

void OutputFile::Finish(const platform::FileAttributes& attributes) {
  // The flush comes first, because a write that reached the file after ApplyAttributes would
  // change its modification time again. The attributes need the open descriptor, and Sync follows
  // them so that it covers data and attributes alike.
  file_->Flush();
  if (!platform::ApplyAttributes(file_->Descriptor(), attributes)) {
    throw platform::EFileError("Cannot write file \"" + target_ + "\". " + std::strerror(errno));
  }
  file_->Sync();
  file_->Close();
}

bool OutputFile::RenameInto(const std::string& path) {
  if (platform::RenameNoReplace(temporary_, path)) return true;
  // A taken name is the one failure reported as false, since another name can cure it. The callers
  // loop on false, so any other error has to raise or they might never stop.
  if (errno == EEXIST) return false;
  throw platform::EFileError("Cannot create file \"" + path + "\". " + std::strerror(errno));
}

std::string OutputFile::Published(const std::string& path) {
  // Set before the folder sync: the file already has its real name by now, so even if the sync
  // fails and this raises, the destructor must leave things alone.
  published_ = true;
  if (!platform::SyncFolderOf(path)) {
    throw platform::EFileError("Cannot write file \"" + path +
                               "\". The folder could not be synced.");
  }
  return path;
}

void OutputFile::PublishOver(const platform::FileAttributes& attributes) {
  Finish(attributes);
  // Finish has completed the new content by now, so the old file is replaced only by a whole one.
  // If the rename fails, published_ is still false and the destructor removes the temporary file.
  if (!platform::RenameFile(temporary_, target_)) {
    throw platform::EFileError("Cannot create file \"" + target_ + "\". " + std::strerror(errno));
  }
  Published(target_);
}

std::string OutputFile::Publish(const platform::FileAttributes& attributes) {
  Finish(attributes);
  // There is no separate check for a free name: the rename itself finds out, which leaves no gap
  // for another program. MakeUniquePath changes path in place, so the result can differ from
  // target_.
  std::string path = target_;
  while (!RenameInto(path)) MakeUniquePath(path);
  return Published(path);
}

}  // namespace quillbox::containers
