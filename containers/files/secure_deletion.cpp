#include "containers/files/secure_deletion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "containers/files/device_group.h"
#include "containers/files/file_steps.h"
#include "platform/checked_file.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace quillbox::containers {
namespace {

constexpr char kNameAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Writes consecutive copies of the first `piece` bytes of `wipe` over the
// whole file, keeping its length; progress between pieces.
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

namespace {

using Kind = platform::FolderEntryInfo::Kind;

// The refusals by what the entry is, before it is opened.
std::optional<Outcome> CheckEntry(Host& host, const platform::Folder& folder,
                                  const std::string& name) {
  const auto seen = folder.Examine(name);
  if (!seen || seen->kind == Kind::Folder) return Outcome::Skipped;
  if (seen->kind == Kind::Link) {
    host.Log("Skipping secure deletion of symbolic link " + name);
    return Outcome::Skipped;
  }
  return std::nullopt;
}

// The same refusals on the file as opened, where they count.
std::optional<Outcome> CheckOpened(Host& host, const platform::CheckedFile& file) {
  const std::string& name = file.Name();
  if (!file.Attributes().regular) {
    host.Log("Skipping secure deletion of " + name + ": it is not a regular file");
    return Outcome::Skipped;
  }
  if (file.Attributes().links > 1) {
    host.Log("Skipping secure deletion of " + name +
             ": it has other names (hard links), whose content the overwrite would destroy");
    return Outcome::Skipped;
  }
  return std::nullopt;
}

// What an overwrite that failed (`why`) leaves: the file removed all the same
// when it can be, else under its temporary name for the next run.
Outcome OverwriteFailed(Host& host, platform::CheckedFile& file, const std::string& name,
                        const std::string& why) {
  host.Log(std::string("Error: ") + why);
  if (file.Remove()) {
    host.Log("Error: " + name + " could not be fully overwritten; it has been removed all" +
             " the same, and parts of its content may remain on the device");
  } else {
    host.Log("Error: " + name + " could not be overwritten or removed; it is now " + file.Path() +
             ", which the next run overwrites and removes");
  }
  return Outcome::Failed;
}

// Overwrites the file, already moved aside, through its descriptor; false
// (said) when the overwrite failed, after which the file is removed all the
// same when it can be.
bool OverwriteOrSay(const FileOperation& operation, platform::CheckedFile& file,
                    const std::string& name, std::uint64_t size) {
  Host& host = operation.host;
  platform::PseudoRandom generator;
  const auto wipe = std::make_unique<std::uint8_t[]>(kWipeBufferSize);
  generator.FillBelow255(wipe.get(), kWipeBufferSize);
  if (operation.notes) {
    operation.notes->BeforeOverwrite(host, file.Place().PathOf(name), file.Descriptor());
  }
  try {
    WritebackStream writer(file.Stream());
    Overwrite(host, writer, wipe.get(), size);
    file.Stream().Flush();
    return true;
  } catch (const platform::EFileError& e) {
    OverwriteFailed(host, file, name, e.what());
    return false;
  }
}

}  // namespace

// The file is opened once and moved aside to a temporary name, and that move
// is on the device, before anything is written, so its real name never names
// a half-overwritten file, not even after a power cut; it is then overwritten
// through its descriptor and, once the overwrite is on the device, emptied
// and its name removed, while it is still the file opened. In a group, the
// files moved aside in one folder share one sync of it.
FileTask SecureDeleteFileTask(FileOperation operation, const platform::Folder& folder,
                              std::string name) {
  Host& host_ = operation.host;
  DeviceGroup* const group = operation.group;
  Outcome outcome = Outcome::Failed;
  try {
    if (const auto refusal = CheckEntry(host_, folder, name)) co_return *refusal;
    std::optional<platform::CheckedFile> file;
    try {
      file.emplace(folder, name, operation.opener, platform::FileMode::ReadWrite);
    } catch (const platform::EFileError& e) {
      if (e.ErrorNumber() != ELOOP) throw;
      host_.Log("Skipping secure deletion of symbolic link " + name);
      co_return Outcome::Skipped;
    }
    if (const auto refusal = CheckOpened(host_, *file)) co_return *refusal;
    const std::uint64_t size = file->Identity().size;
    const MovedAside::Result aside = co_await MovedAside(group, *file);
    if (aside.state == MovedAside::State::NotMoved) {
      host_.Log("Error: " + name + " could not be deleted: " +
                (aside.error == ESTALE ? std::string("it was moved or replaced meanwhile")
                                       : "it cannot be renamed in its folder (" +
                                             std::string(std::strerror(aside.error)) + ")") +
                "; it has been kept as it was");
      co_return Outcome::Failed;
    }
    if (aside.state == MovedAside::State::NotSynced) {
      host_.Log("Error: " + name + " could not be deleted: the folder " +
                (folder.Path().empty() ? std::string(".") : folder.Path()) +
                " could not be synced (" + std::strerror(aside.error) +
                "), and after a power cut an overwrite could come back under its name; it has" +
                " been kept as it was" +
                (file->Name() == name ? std::string() : ", as " + file->Path()));
      co_return Outcome::Failed;
    }
    if (size > 0) {
      if (!OverwriteOrSay(operation, *file, name, size)) co_return Outcome::Failed;
      // Only an overwrite that reached the device counts as done.
      std::string notSynced;
      try {
        co_await FileOnDevice(group, file->Stream());
        host_.Log("Securely Deleted " + name);
        file->Stream().SetSize(0);
      } catch (const platform::EFileError& e) {
        notSynced = e.what();
      }
      if (!notSynced.empty()) co_return OverwriteFailed(host_, *file, name, notSynced);
    }
    if (!file->Remove()) {
      if (errno == ESTALE) {
        host_.Log("Error: " + name + " was overwritten, but another file took its temporary name " +
                  file->Path() + " before it could be removed; that file has been left alone");
      } else {
        host_.Log("Error: " + name + " was overwritten but could not be removed (" +
                  std::strerror(errno) + "); it is now " + file->Path() +
                  ", which the next run removes");
      }
      co_return Outcome::Failed;
    }
    CloseRemoved(group, *file);
    const int error = co_await FolderOnDevice(group, folder);
    if (!FolderSyncedOrSay(host_, folder, error, "the removal of " + name)) {
      co_return Outcome::Failed;
    }
    if (size == 0) host_.Log("Deleted empty file " + name);
    co_return Outcome::Done;
  } catch (...) {
    outcome = FailureRuleFor(host_, "securely delete", folder.PathOf(name));
  }
  co_return outcome;
}

Outcome SecureDeleteFile(const FileOperation& operation, const platform::Folder& folder,
                         const std::string& name) {
  return RunAlone(SecureDeleteFileTask(operation, folder, name));
}

Outcome SecureDeleteFile(const FileOperation& operation, const std::string& path) {
  return AtNamedPath(path, [&](const platform::Folder& folder, const std::string& name) {
    return SecureDeleteFile(operation, folder, name);
  });
}

}  // namespace quillbox::containers
