// EncryptFile: a plain file becomes a container beside it, then the plain
// file is overwritten with the container's first bytes and removed.
//
// Steps: open and check the plain file (held open and locked throughout),
// stage the container as an output (cipher run, salt, and the name trailer
// when names are hidden), publish it under its real or hidden name once it
// is on the device and its name once its folder is, then move the plain file
// aside to a temporary name and, once that move is on the device too,
// overwrite it there and, once the overwrite is on the device, remove it,
// each only while it is still the file that was encrypted. Each wait for the
// device is one the file's group may share. A crash or a power cut at any
// moment leaves the plain file whole under its name, or a complete container
// that decrypts to it beside at most an obviously temporary file; never a
// damaged file under a real name.
#include "containers/files/file_encryption.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cipher/sha256_component.h"
#include "containers/files/device_group.h"
#include "containers/files/file_steps.h"
#include "containers/files/output_file.h"
#include "containers/files/overlapped_streams.h"
#include "containers/files/publishing.h"
#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/format/hidden_names.h"
#include "containers/format/key_stock.h"
#include "containers/format/keying.h"
#include "containers/format/limits.h"
#include "platform/checked_file.h"
#include "platform/file_name.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {
namespace {

using Kind = platform::FolderEntryInfo::Kind;

constexpr const char* kFileChanged = "The file changed while it was being encrypted";

// Whether the container's name can be hidden; if not, says why.
bool CanHideName(Host& host, const std::string& containerName) {
  if (IsRestorableName(containerName)) return true;
  if (containerName.size() > kMaxHiddenNameLength) {
    host.Log("Note: The name " + containerName +
             " is too long to be hidden (more than 243 bytes).");
  } else {
    host.Log("Note: The name " + containerName +
             " cannot be hidden: it is not valid UTF-8 or holds control characters.");
  }
  host.Log("The encrypted file keeps its name.");
  return false;
}

// Compares what is written to it with a file's bytes from its start.
class ComparingSink final : public platform::Stream {
 public:
  explicit ComparingSink(platform::File& file) : file_(file) { file_.SetPosition(0); }
  ~ComparingSink() override { platform::secure_zero(theirs_); }
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void* buffer, std::size_t count) override {
    theirs_.resize(count);
    if (file_.Read(theirs_.data(), count) != count ||
        std::memcmp(theirs_.data(), buffer, count) != 0) {
      same_ = false;
    }
    size_ += count;
  }
  std::uint64_t Position() const override { return size_; }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t Size() const override { return size_; }
  void SetSize(std::uint64_t) override {}
  bool Same() const { return same_; }

 private:
  platform::File& file_;
  std::vector<std::uint8_t> theirs_;
  std::uint64_t size_ = 0;
  bool same_ = true;
};

// The steps of one file's encryption, over the session's parts.
class Encryption {
 public:
  Encryption(const FileOperation& operation, const platform::Folder& folder)
      : host_(operation.host),
        opener_(operation.opener),
        RijndaelCipher(operation.cipher),
        keys_(operation.keys),
        group_(operation.group),
        folder_(folder) {}

  std::optional<Outcome> CheckName(const std::string& name);
  std::optional<Outcome> CheckPlainFile(const std::string& name);
  std::unique_ptr<platform::CheckedFile> EarlierContainer(const std::string& containerName);
  bool StageContainer(platform::File& out);
  bool CompleteContainer(OutputFile& out, const std::string& containerName);
  std::optional<Outcome> ReadyToMoveAside(const std::string& container);
  std::optional<Outcome> MovedAsideOrKeep(const std::string& container, MovedAside::Result aside);
  std::optional<Outcome> OverwritePlainFile(const std::string& container);
  Outcome OverwriteFailed(const std::string& container, const std::string& why);
  std::optional<Outcome> RemovePlainFile(const std::string& container);

  platform::CheckedFile& Plain() { return *plain_; }
  // The plain file's size when it was checked.
  std::uint64_t Size() const { return size_; }
  const std::string& Shown() const { return shown_; }

 private:
  Outcome Keep(const std::string& containerName, const std::string& why);
  Outcome GiveBack(const std::string& originalName, const std::string& containerName);
  bool RemoveOrSay(const std::string& shown);

  Host& host_;
  platform::FileOpener& opener_;
  cipher::TRijndael& RijndaelCipher;
  KeyStock* keys_;
  DeviceGroup* group_;
  const platform::Folder& folder_;
  std::optional<platform::CheckedFile> plain_;
  std::uint64_t size_ = 0;
  std::string shown_;  // the plain file's path as the user knows it
};

// What the name alone says: not a file to encrypt, or a container name the
// folder cannot take.
std::optional<Outcome> Encryption::CheckName(const std::string& name) {
  const auto seen = folder_.Examine(name);
  if (!seen || seen->kind == Kind::Folder) return Outcome::Skipped;
  if (host_.PasswordMissing()) return Outcome::Skipped;
  if (seen->kind == Kind::Link) {
    if (!folder_.LeadsToFile(name)) return Outcome::Skipped;
    host_.Log("Skipping encryption of symbolic link " + name);
    return Outcome::Skipped;
  }
  if (seen->kind != Kind::File) {
    host_.Log("Skipping encryption of " + name + ": it is not a regular file");
    return Outcome::Skipped;
  }
  const std::string containerName = platform::FileNameOf(ContainerPathFor(name));
  if (containerName.size() > kMaxNameBytes &&
      !NameSaysEncrypted(KindOfName(name), host_.EncryptFileNames())) {
    host_.Log("Error: " + name + " cannot be encrypted: the name of its container would be longer" +
              " than 255 bytes, which the folder cannot take. It has been kept.");
    return Outcome::Refused;
  }
  return std::nullopt;
}

// Opens and examines the plain file; a refusal is logged and returned.
std::optional<Outcome> Encryption::CheckPlainFile(const std::string& name) {
  try {
    plain_.emplace(folder_, name, opener_, platform::FileMode::ReadWrite);
  } catch (const platform::EFileError& e) {
    if (e.ErrorNumber() != ELOOP) throw;
    host_.Log("Skipping encryption of symbolic link " + name);
    return Outcome::Skipped;
  }
  const platform::FileAttributes& attributes = plain_->Attributes();
  const std::uint64_t size = size_ = plain_->Identity().size;
  if (!attributes.regular) {
    host_.Log("Skipping encryption of " + name + ": it is not a regular file");
    return Outcome::Skipped;
  }
  if (size > kMaxPlainFileSize) {
    host_.Log("Error:" + name + " is too large to encrypt.");
    host_.Log("Files must be smaller than 4GB.");
    return Outcome::Refused;
  }
  if (size == 0) {
    host_.Log("Skipping encryption of empty file - \"" + name + "\"");
    return Outcome::Skipped;
  }
  // A container of any sort, also one in braces while hidden names are off
  // (another run's, or one received): encrypted again, it would decrypt to a
  // container, which a decryption would take for a wrong password's noise.
  const FileKind kind =
      KindOf(folder_, name, host_.EncryptFileNames(), opener_, &plain_->Stream(), size);
  if (kind == FileKind::PlainUnderContainerName) return NotAContainer(host_, name);
  if (IsEncryptedKind(kind)) {
    host_.Log("Skipping encryption of " + name);
    return Outcome::Skipped;
  }
  if (attributes.links > 1) {
    host_.Log("Skipping encryption of " + name +
              ": it has other names (hard links), whose content the overwrite would destroy");
    return Outcome::Skipped;
  }
  return std::nullopt;
}

// The container `containerName` already in the folder when it is this
// file's own, made by a run that was stopped (a crash, a kill) after the
// container reached the device and before the plain file was removed: its
// ciphertext deciphers under the password to exactly the plain file. Encrypting
// the file again would only leave a second container beside it.
std::unique_ptr<platform::CheckedFile> Encryption::EarlierContainer(
    const std::string& containerName) {
  std::unique_ptr<platform::CheckedFile> earlier;
  try {
    earlier = std::make_unique<platform::CheckedFile>(folder_, containerName, opener_,
                                                      platform::FileMode::Read);
    if (!earlier->Attributes().regular || earlier->Identity().size != size_ + kSaltSize) {
      return nullptr;
    }
    platform::File& container = earlier->Stream();
    CipherWipeGuard guard(RijndaelCipher);
    {
      const platform::WipedText password(host_.Password());
      KeyFromContainer(RijndaelCipher, password.value, container, size_);
    }
    ComparingSink plain(plain_->Stream());
    const auto count = static_cast<std::uint32_t>(size_);
    if (RijndaelCipher.DecipherStream(container, plain, count) != count || !plain.Same()) {
      return nullptr;
    }
  } catch (const platform::EFileError&) {
    return nullptr;
  } catch (const platform::EStreamError&) {
    return nullptr;
  }
  return earlier;
}

// Enciphers the plain file into `out` and appends the salt. False (logged)
// when the cipher run fails or the file changes meanwhile; a failure of the
// output itself raises.
bool Encryption::StageContainer(platform::File& out) {
  const std::uint64_t size = plain_->Identity().size;
  const std::unique_ptr<SaltedKey> salted = [&] {
    const platform::WipedText password(host_.Password());
    return keys_ != nullptr ? keys_->Take(password.value) : MakeSaltedKey(password.value);
  }();
  const std::vector<std::uint8_t>& salt = salted->salt;
  try {
    CipherWipeGuard guard(RijndaelCipher);
    const platform::WipedText keyString(KeyString(salted->key.value));
    RijndaelCipher.KeyFromText(keyString.value, cipher::TSha256Component::Class());
    const auto count = static_cast<std::uint32_t>(size);
    WritebackStream toContainer(out);
    WriteBehindStream behind(toContainer, size);
    // Enciphering is the first half of the work, overwriting the second.
    ProgressStream progress(behind, host_, 0, 2 * size);
    plain_->Stream().SetPosition(0);
    ReadAheadStream fromPlain(plain_->Stream(), size);
    const std::uint32_t enciphered =
        fromPlain.Overlapped() && behind.Overlapped()
            ? EncipherOverlapped(RijndaelCipher, fromPlain, behind, count,
                                 [&](std::size_t n) { progress.Count(n); })
            : RijndaelCipher.EncipherStream(fromPlain, progress, count);
    behind.Finish();
    if (enciphered != count || !plain_->Unchanged()) throw Error(kFileChanged);
    FinishWithCipher(RijndaelCipher);
  } catch (const ETargetError&) {
    throw;
  } catch (const std::exception& e) {
    host_.Log("Error: Unable to encrypt - " + plain_->Path() + " ");
    host_.Log(std::string("Error: ") + e.what());
    return false;
  }
  out.Write(salt.data(), salt.size());
  return true;
}

// Readies the staged container for its wait for the device. With hidden
// names the trailer goes in first, so that a container never carries one
// under an ordinary name; true when its name is to be hidden.
bool Encryption::CompleteContainer(OutputFile& out, const std::string& containerName) {
  const bool hide = host_.EncryptFileNames() && CanHideName(host_, containerName);
  if (hide) {
    const platform::WipedText password(host_.Password());
    const auto trailer = NameTrailer(password.value, containerName);
    out.File().Write(trailer.data(), trailer.size());
  }
  out.Complete(plain_->Attributes());
  return hide;
}

// Another program wrote to the plain file through a descriptor of its own
// while it was overwritten: what it added exists nowhere else, so the file
// gets a real name again (its own, or a free variant) instead of being
// removed as a temporary.
Outcome Encryption::GiveBack(const std::string& originalName, const std::string& containerName) {
  std::string name = originalName;
  MakeUniquePath(folder_, name);
  plain_->Rename(name);
  host_.Log("Error: " + plain_->Path() + " was written to by another program while it was" +
            " overwritten; it has been kept with what was added at its end. Its content as it" +
            " was encrypted is in " + containerName);
  return Outcome::Failed;
}

Outcome Encryption::Keep(const std::string& containerName, const std::string& why) {
  host_.Log("Error: " + plain_->Path() + " " + why + "; it has been kept, and so has " +
            containerName);
  return Outcome::Failed;
}

// Before the plain file leaves its name: still the file that was encrypted;
// an outcome when it goes no further.
std::optional<Outcome> Encryption::ReadyToMoveAside(const std::string& container) {
  shown_ = plain_->Path();
  if (!plain_->Unchanged()) {
    return Keep(platform::FileNameOf(container), "changed after it was encrypted");
  }
  return std::nullopt;
}

// What moving the plain file aside to a temporary name came to (see
// MovedAside): an outcome when it is not to be overwritten. From a move that
// reached the device on, the plain file's name is free and no longer names
// anything partial: a crash, or a power cut, leaves its remains under the
// temporary name, beside the complete container.
std::optional<Outcome> Encryption::MovedAsideOrKeep(const std::string& container,
                                                    MovedAside::Result aside) {
  const std::string containerName = platform::FileNameOf(container);
  switch (aside.state) {
    case MovedAside::State::Aside:
      return std::nullopt;
    case MovedAside::State::NotMoved:
      return Keep(containerName,
                  aside.error == ESTALE
                      ? "was moved or replaced after it was encrypted"
                      : std::string("could not be renamed (") + std::strerror(aside.error) + ")");
    case MovedAside::State::NotSynced:
      break;
  }
  const bool named = plain_->Name() == platform::FileNameOf(shown_);
  host_.Log("Error: " + shown_ + " was not overwritten: the folder " +
            (folder_.Path().empty() ? std::string(".") : folder_.Path()) +
            " could not be synced (" + std::strerror(aside.error) +
            "), and after a power cut an overwrite could come back under its name. It has been" +
            " kept, whole, " + (named ? std::string("under its name") : "as " + plain_->Path()) +
            "; its content is also in " + containerName);
  return Outcome::Failed;
}

// Overwrites the plain file, by now aside under its temporary name, with the
// container's first bytes (exactly its own length, so the overwrite needs no
// new space); an outcome when it goes no further.
std::optional<Outcome> Encryption::OverwritePlainFile(const std::string& container) {
  const std::uint64_t size = plain_->Identity().size;
  try {
    platform::CheckedFile written(folder_, platform::FileNameOf(container), opener_,
                                  platform::FileMode::Read);
    platform::File& file = plain_->Stream();
    file.SetPosition(0);
    WritebackStream overwrite(file);
    WriteBehindStream behind(overwrite, size);
    ProgressStream progress(behind, host_, size, 2 * size);
    ReadAheadStream fromContainer(written.Stream(), size);
    if (fromContainer.Overlapped() && behind.Overlapped()) {
      CopyOverlapped(fromContainer, behind, size, [&](std::size_t n) { progress.Count(n); });
    } else {
      CopyBuffer buffer;
      CopyBytes(fromContainer, progress, size, buffer);
    }
    behind.Finish();
    file.Flush();
  } catch (const std::exception& e) {
    return OverwriteFailed(container, e.what());
  }
  return std::nullopt;
}

// The container holds the content: what is left of the plain file goes all
// the same, only not as thoroughly as it should have.
Outcome Encryption::OverwriteFailed(const std::string& container, const std::string& why) {
  const std::string containerName = platform::FileNameOf(container);
  host_.Log("Error: " + shown_ + " could not be overwritten (" + why + ")");
  if (!plain_->Remember() || plain_->Identity().size != Size()) {
    return GiveBack(platform::FileNameOf(shown_), containerName);
  }
  if (RemoveOrSay(shown_)) {
    host_.Log("It has been removed without being fully overwritten; its content is in " +
              containerName);
  }
  return Outcome::Failed;
}

// Once the overwrite is on the device: removes the plain file, by now under
// its temporary name, while it is still the file overwritten; an outcome when
// it was not removed.
std::optional<Outcome> Encryption::RemovePlainFile(const std::string& container) {
  if (!plain_->Remember() || plain_->Identity().size != Size()) {
    return GiveBack(platform::FileNameOf(shown_), platform::FileNameOf(container));
  }
  if (!RemoveOrSay(shown_)) return Outcome::Failed;
  return std::nullopt;
}

// Removes the plain file, by now under its temporary name; says why not.
bool Encryption::RemoveOrSay(const std::string& shown) {
  if (plain_->Remove()) {
    CloseRemoved(group_, *plain_);
    return true;
  }
  const std::string why = std::strerror(errno);
  host_.Log("Error: can not remove original file. It may be locked by another process");
  host_.Log("Error: " + shown + " could not be removed (" + why + "); what is left of it is " +
            plain_->Path() + ", which the next run removes");
  return false;
}

}  // namespace

FileTask EncryptFileTask(FileOperation operation, const platform::Folder& folder,
                         std::string name) {
  Host& host_ = operation.host;
  DeviceGroup* const group = operation.group;
  Outcome outcome = Outcome::Failed;
  try {
    Encryption run(operation, folder);
    if (const auto refusal = run.CheckName(name)) co_return *refusal;
    if (const auto refusal = run.CheckPlainFile(name)) co_return *refusal;

    std::string container = ContainerPathFor(name);
    std::string published;
    std::unique_ptr<platform::CheckedFile> earlier;
    if (!host_.EncryptFileNames() && folder.Has(container)) {
      earlier = run.EarlierContainer(container);
    }
    if (earlier) {
      host_.Log("Note: " + container + " already holds " + name +
                ", encrypted by a run that was interrupted; it is kept, and " + name +
                " is overwritten and removed");
      // Whoever put it there, it is on the device before the plain file goes.
      published = *co_await PublishInOrder(group, folder, earlier->Stream(),
                                           [&] { return folder.PathOf(container); });
      earlier.reset();
    } else {
      if (MakeUniquePath(folder, container)) {
        host_.Log("Note: Encrypted file already exists.");
        host_.Log("Encrypted file will be renamed to " + folder.PathOf(container));
      }
      OutputFile out(operation.opener, folder, container);
      host_.Log("Encrypting " + container + " [" + name + "]");
      if (!run.StageContainer(out.File())) co_return Outcome::Failed;
      const bool hide = run.CompleteContainer(out, container);
      published = *co_await PublishInOrder(group, folder, out.File(), [&] {
        return hide ? out.RevealAs([&] { return platform::FileNameOf(GuidPathBeside(container)); })
                    : out.Reveal();
      });
      // The Encrypting line names the container by the name it hides; on
      // disk it has only its GUID, so the log names that too.
      if (hide) {
        host_.Log("Written as " + platform::FileNameOf(published) + ", with the name " + container +
                  " encrypted inside it");
      }
    }

    if (operation.notes) {
      operation.notes->BeforeOverwrite(host_, folder.PathOf(name), run.Plain().Descriptor());
    }
    if (const auto ended = run.ReadyToMoveAside(published)) co_return *ended;
    const MovedAside::Result aside = co_await MovedAside(group, run.Plain());
    if (const auto ended = run.MovedAsideOrKeep(published, aside)) co_return *ended;
    if (const auto ended = run.OverwritePlainFile(published)) co_return *ended;
    std::string notSynced;
    try {
      co_await FileOnDevice(group, run.Plain().Stream());
    } catch (const std::exception& e) {
      notSynced = e.what();
    }
    if (!notSynced.empty()) co_return run.OverwriteFailed(published, notSynced);
    if (const auto ended = run.RemovePlainFile(published)) co_return *ended;
    const int error = co_await FolderOnDevice(group, folder);
    co_return FolderSyncedOrSay(host_, folder, error, "the removal of " + run.Shown())
        ? Outcome::Done
        : Outcome::Failed;
  } catch (...) {
    outcome = FailureRuleFor(operation.host, "encrypt", folder.PathOf(name));
  }
  co_return outcome;
}

Outcome EncryptFile(const FileOperation& operation, const platform::Folder& folder,
                    const std::string& name) {
  return RunAlone(EncryptFileTask(operation, folder, name));
}

Outcome EncryptFile(const FileOperation& operation, const std::string& path) {
  return AtNamedPath(path, [&](const platform::Folder& folder, const std::string& name) {
    return EncryptFile(operation, folder, name);
  });
}

}  // namespace quillbox::containers
