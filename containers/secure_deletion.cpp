#include "containers/secure_deletion.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "containers/file_steps.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace quillbox::containers {
namespace {

constexpr char kNameAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Writes consecutive copies of the first `piece` bytes of `wipe` over the
// whole file, keeping its length; progress and pending events between pieces.
void Overwrite(Host& host, platform::Stream& file, const std::uint8_t* wipe, std::uint64_t size) {
  const std::uint64_t piece = std::min<std::uint64_t>(kWipeBufferSize, size);
  const bool progress = size > kProgressThreshold;
  std::uint64_t position = 0;
  file.SetPosition(0);
  for (;;) {
    if (progress) {
      host.ShowProgress(static_cast<std::int64_t>(position), static_cast<std::int64_t>(size - 1));
    }
    file.Write(wipe, static_cast<std::size_t>(piece));
    position += piece;
    if (position + piece > size) {
      file.Write(wipe, static_cast<std::size_t>(size - position));
      return;
    }
    host.ProcessMessages();
  }
}

// Renames to a random 10-character name in the same folder, drawing again
// while the name is taken. Returns the path the file now has.
std::string RenameToRandomName(const std::string& path, platform::PseudoRandom& generator) {
  for (;;) {
    const std::string target = platform::FolderPart(path) + RandomName(10, generator);
    if (platform::RenameNoReplace(path, target)) return target;
    if (errno != EEXIST) return path;
  }
}

}  // namespace

std::string SecureDeleteQuestion(const std::string& named, std::size_t count) {
  std::string question = "Do you realy want to delete " + platform::FileNameOf(named);
  if (count > 1) question += " plus " + std::to_string(count - 1) + " other files";
  return question;
}

std::string RandomName(std::size_t n, platform::PseudoRandom& generator) {
  std::string name(n, '0');
  for (char& c : name) c = kNameAlphabet[generator.Below(sizeof kNameAlphabet - 1)];
  return name;
}

void TruncateFile(const std::string& path) {
  try {
    platform::FileStream(path, platform::FileMode::Create).Close();
  } catch (...) {
    // Emptying is a courtesy before the removal; the removal is what counts.
  }
}

namespace {

// The steps of SecureDeleteFile, each failure that ends the batch named by NamingTheFile.
Outcome SecureDeleteFileSteps(const FileOperation& operation, const std::string& path) {
  Host& host_ = operation.host;
  platform::FileOpener& opener_ = operation.opener;
  const std::string name = platform::FileNameOf(path);
  if (platform::IsSymbolicLink(path)) {
    host_.Log("Skipping secure deletion of symbolic link " + name);
    return Outcome::Skipped;
  }
  const auto attributes = platform::AttributesOf(path);
  if (attributes && !attributes->regular) {
    host_.Log("Skipping secure deletion of " + name + ": it is not a regular file");
    return Outcome::Skipped;
  }
  if (attributes && attributes->links > 1) {
    host_.Log("Skipping secure deletion of " + name +
              ": it has other names (hard links), whose content the overwrite would destroy");
    return Outcome::Skipped;
  }
  platform::PseudoRandom generator;
  const auto wipe = std::make_unique<std::uint8_t[]>(kWipeBufferSize);
  generator.FillBelow255(wipe.get(), kWipeBufferSize);
  const std::uint64_t size = MeasureByOpening(path);
  if (size == 0) {
    platform::DeleteFile(path);
    if (platform::EntryExists(path)) {
      host_.Log("Error: " + name + " could not be removed");
      return Outcome::Failed;
    }
    host_.Log("Deleted empty file " + name);
    return Outcome::Done;
  }
  {
    const auto file = opener_.Open(path, platform::FileMode::ReadWrite);
    if (operation.notes) operation.notes->BeforeOverwrite(host_, path, file->Descriptor());
    WritebackStream writer(*file);
    Overwrite(host_, writer, wipe.get(), size);
    // Only an overwrite that reached the device counts as done.
    file->Sync();
    host_.Log("Securely Deleted " + name);
    file->Close();
  }
  const std::string renamed = RenameToRandomName(path, generator);
  TruncateFile(renamed);
  platform::DeleteFile(renamed);
  if (!platform::EntryExists(renamed)) return Outcome::Done;
  host_.Log("Error: " + name + " was overwritten but could not be removed");
  return Outcome::Failed;
}

}  // namespace

Outcome SecureDeleteFile(const FileOperation& operation, const std::string& path) {
  return NamingTheFile("securely delete", path,
                       [&] { return SecureDeleteFileSteps(operation, path); });
}

}  // namespace quillbox::containers
