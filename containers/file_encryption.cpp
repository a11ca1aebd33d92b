// EncryptFile: a plain file becomes a container beside it, then the plain
// file is overwritten with the container's bytes and removed.
//
// Nothing may be lost on a crash: the container reaches the device (file and
// folder) before the plain file is touched, and the overwrite reaches it
// before the plain file's name goes. A failure before the plain file is
// touched removes the incomplete container.
#include <vector>

#include "cipher/sha256_component.h"
#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/hidden_names.h"
#include "containers/keying.h"
#include "containers/session.h"
#include "hash/converters.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {
namespace {

constexpr const char* kFileChanged = "The file changed while it was being encrypted";

// Wipes a derived key on every path out of the scope.
class KeyBytes {
 public:
  explicit KeyBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  ~KeyBytes() { platform::secure_zero(bytes_); }
  KeyBytes(const KeyBytes&) = delete;
  KeyBytes& operator=(const KeyBytes&) = delete;
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

void SyncFolderOrFail(const std::string& path) {
  if (!platform::SyncFolderOf(path)) {
    throw platform::EFileError("Cannot write file \"" + path +
                               "\". The folder could not be synced.");
  }
}

}  // namespace

Outcome Session::EncryptFile(const std::string& path) {
  if (!platform::FileExists(path) || host_.PasswordMissing()) return Outcome::Skipped;
  const std::string name = platform::FileNameOf(path);
  if (platform::IsSymbolicLink(path)) {
    host_.Log("Skipping encryption of symbolic link " + name);
    return Outcome::Skipped;
  }
  const std::uint64_t size = MeasureByOpening(path);
  if (size > kMaxFileSize) {
    host_.Log("Error:" + name + " is too large to encrypt.");
    host_.Log("Files must be smaller than 4GB.");
    return Outcome::Refused;
  }
  if (size == 0) {
    host_.Log("Skipping encryption of empty file - \"" + name + "\"");
    return Outcome::Skipped;
  }
  if (IsAlreadyEncrypted(path, host_.EncryptFileNames())) {
    host_.Log("Skipping encryption of " + name);
    return Outcome::Skipped;
  }

  std::string container = ContainerPathFor(path);
  if (CreateFreshFile(container)) {
    host_.Log("Note: Encrypted file already exists.");
    host_.Log("Encrypted file will be renamed to " + container);
  }
  PartialFile partial(container);
  platform::FileStream plain(path, platform::FileMode::ReadWrite);
  platform::FileStream out(container, platform::FileMode::ReadWrite);
  host_.Log("Encrypting " + platform::FileNameOf(container) + " [" + name + "]");

  const std::vector<std::uint8_t> salt = MakeSalt(kSaltSize);
  const KeyBytes key = [&] {
    const SecretText password(host_.Password());
    return KeyBytes(DeriveKey(password.Text(), hash::BytesToHexText(salt, false), kKeyIterations));
  }();
  try {
    CipherWipeGuard guard(RijndaelCipher);
    const SecretText keyString(KeyString(key.Bytes()));
    RijndaelCipher.KeyFromText(keyString.Text(), cipher::TSha256Component::Class());
    const auto count = static_cast<std::uint32_t>(size);
    WritebackStream toContainer(out);
    // Enciphering is the first half of the work, overwriting the second.
    ProgressStream progress(toContainer, host_, 0, 2 * size);
    if (RijndaelCipher.EncipherStream(plain, progress, count) != count || plain.Size() != size) {
      throw Error(kFileChanged);
    }
    FinishWithCipher(RijndaelCipher);
  } catch (const std::exception& e) {
    host_.Log("Error: Unable to encrypt - " + path + " ");
    host_.Log(std::string("Error: ") + e.what());
    return Outcome::Failed;
  }

  out.Write(salt.data(), salt.size());
  out.Sync();
  out.Close();
  SyncFolderOrFail(container);
  partial.Keep();

  // The container is safe on the device; only now is the plain file replaced.
  {
    platform::FileStream written(container, platform::FileMode::Read);
    plain.SetPosition(0);
    WritebackStream overwrite(plain);
    ProgressStream progress(overwrite, host_, size, 2 * size);
    CopyBuffer buffer;
    CopyBytes(written, progress, written.Size(), buffer);
  }
  plain.Sync();
  plain.Close();

  Outcome outcome = Outcome::Done;
  platform::DeleteFile(path);
  if (platform::EntryExists(path)) {
    host_.Log("Error: can not remove original file. It may be locked by another process");
    outcome = Outcome::Failed;
  }
  if (host_.EncryptFileNames()) HideContainerName(host_, container);
  return outcome;
}

}  // namespace quillbox::containers
