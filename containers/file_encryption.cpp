// EncryptFile: a plain file becomes a container beside it, then the plain
// file is overwritten with the container's first bytes and removed.
//
// Steps: check the file, stage the container under a temporary name (cipher
// run, salt, and the name trailer when names are hidden), publish it under
// its real or hidden name once it is on the device, then overwrite and remove
// the plain file, but only while it is still the file that was encrypted.
// A crash at any moment leaves the plain file whole or a complete container
// that decrypts to it.
#include "containers/file_encryption.h"

#include <optional>
#include <vector>

#include "cipher/sha256_component.h"
#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/hidden_names.h"
#include "containers/keying.h"
#include "containers/output_file.h"
#include "hash/converters.h"
#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {
namespace {

constexpr const char* kFileChanged = "The file changed while it was being encrypted";

// The plain file as the run found it, held open (and locked) throughout.
struct PlainFile {
  std::string path;
  std::string name;
  std::unique_ptr<platform::File> file;
  std::uint64_t size = 0;
  platform::FileAttributes attributes;
  platform::FileIdentity identity;
};

bool Unchanged(const PlainFile& plain) {
  return platform::IdentityOf(plain.file->Descriptor()) == plain.identity &&
         platform::IdentityOf(plain.path) == plain.identity;
}

// Whether the container's name can be hidden; if not, says why.
bool CanHideName(Host& host, const std::string& container) {
  const std::string name = platform::FileNameOf(container);
  if (IsRestorableName(name)) return true;
  if (name.size() > kMaxHiddenNameLength) {
    host.Log("Note: The name " + name + " is too long to be hidden (more than 243 bytes).");
  } else {
    host.Log("Note: The name " + name +
             " cannot be hidden: it is not valid UTF-8 or holds control characters.");
  }
  host.Log("The encrypted file keeps its name.");
  return false;
}

// The steps of one file's encryption, over the session's parts.
class Encryption {
 public:
  Encryption(Host& host, platform::FileOpener& opener, cipher::TRijndael& cipher)
      : host_(host), opener_(opener), RijndaelCipher(cipher) {}

  std::optional<Outcome> CheckPlainFile(const std::string& path, PlainFile& plain);
  bool StageContainer(PlainFile& plain, platform::File& out);
  std::string PublishContainer(OutputFile& out, const PlainFile& plain, std::string container);
  Outcome ReplacePlainFile(PlainFile& plain, const std::string& container);

 private:
  Host& host_;
  platform::FileOpener& opener_;
  cipher::TRijndael& RijndaelCipher;
};

// Opens and examines the plain file; a refusal is logged and returned.
std::optional<Outcome> Encryption::CheckPlainFile(const std::string& path, PlainFile& plain) {
  plain.path = path;
  plain.name = platform::FileNameOf(path);
  const std::string& name = plain.name;
  if (platform::IsSymbolicLink(path)) {
    host_.Log("Skipping encryption of symbolic link " + name);
    return Outcome::Skipped;
  }
  const auto kind = platform::AttributesOf(path);
  if (kind && !kind->regular) {
    host_.Log("Skipping encryption of " + name + ": it is not a regular file");
    return Outcome::Skipped;
  }
  plain.file = opener_.Open(path, platform::FileMode::ReadWrite);
  const auto attributes = platform::AttributesOf(plain.file->Descriptor());
  const auto identity = platform::IdentityOf(plain.file->Descriptor());
  if (!attributes || !identity) plain.file->Size();  // raises the error that explains why
  plain.attributes = *attributes;
  plain.identity = *identity;
  plain.size = identity->size;
  if (plain.size > kMaxFileSize) {
    host_.Log("Error:" + name + " is too large to encrypt.");
    host_.Log("Files must be smaller than 4GB.");
    return Outcome::Refused;
  }
  if (plain.size == 0) {
    host_.Log("Skipping encryption of empty file - \"" + name + "\"");
    return Outcome::Skipped;
  }
  if (IsAlreadyEncrypted(path, host_.EncryptFileNames())) {
    host_.Log("Skipping encryption of " + name);
    return Outcome::Skipped;
  }
  if (plain.attributes.links > 1) {
    host_.Log("Skipping encryption of " + name +
              ": it has other names (hard links), whose content the overwrite would destroy");
    return Outcome::Skipped;
  }
  return std::nullopt;
}

// Enciphers the plain file into `out` and appends the salt. False (logged)
// when the cipher run fails or the file changes meanwhile.
bool Encryption::StageContainer(PlainFile& plain, platform::File& out) {
  const std::vector<std::uint8_t> salt = MakeSalt(kSaltSize);
  const platform::WipedBytes key = [&] {
    const platform::WipedText password(host_.Password());
    return platform::WipedBytes(
        DeriveKey(password.value, hash::BytesToHexText(salt, false), kKeyIterations));
  }();
  try {
    CipherWipeGuard guard(RijndaelCipher);
    const platform::WipedText keyString(KeyString(key.value));
    RijndaelCipher.KeyFromText(keyString.value, cipher::TSha256Component::Class());
    const auto count = static_cast<std::uint32_t>(plain.size);
    WritebackStream toContainer(out);
    // Enciphering is the first half of the work, overwriting the second.
    ProgressStream progress(toContainer, host_, 0, 2 * plain.size);
    plain.file->SetPosition(0);
    if (RijndaelCipher.EncipherStream(*plain.file, progress, count) != count || !Unchanged(plain)) {
      throw Error(kFileChanged);
    }
    FinishWithCipher(RijndaelCipher);
  } catch (const std::exception& e) {
    host_.Log("Error: Unable to encrypt - " + plain.path + " ");
    host_.Log(std::string("Error: ") + e.what());
    return false;
  }
  out.Write(salt.data(), salt.size());
  return true;
}

// Gives the finished container its name: a GUID when names are hidden (the
// trailer goes in first, so that a container never carries one under an
// ordinary name), else its container name. Returns the published path.
std::string Encryption::PublishContainer(OutputFile& out, const PlainFile& plain,
                                         std::string container) {
  if (!host_.EncryptFileNames() || !CanHideName(host_, container)) {
    return out.Publish(plain.attributes);
  }
  {
    const platform::WipedText password(host_.Password());
    const auto trailer = NameTrailer(password.value, platform::FileNameOf(container));
    out.File().Write(trailer.data(), trailer.size());
  }
  return out.PublishAs(plain.attributes, [&] { return GuidPathBeside(container); });
}

// Overwrites the plain file with the container's first bytes (exactly its own
// length, so the overwrite needs no new space) and removes it, each only while
// it is still the file that was encrypted.
Outcome Encryption::ReplacePlainFile(PlainFile& plain, const std::string& container) {
  const std::string containerName = platform::FileNameOf(container);
  const auto keep = [&] {
    host_.Log("Error: " + plain.name + " changed after it was encrypted; it has been kept, and so" +
              " has " + containerName);
    return Outcome::Failed;
  };
  if (!Unchanged(plain)) return keep();
  {
    const auto written = opener_.Open(container, platform::FileMode::Read);
    plain.file->SetPosition(0);
    WritebackStream overwrite(*plain.file);
    ProgressStream progress(overwrite, host_, plain.size, 2 * plain.size);
    CopyBuffer buffer;
    CopyBytes(*written, progress, plain.size, buffer);
  }
  plain.file->Sync();
  // From here on the change time is our own overwrite's.
  const auto overwritten = platform::IdentityOf(plain.file->Descriptor());
  if (!overwritten || overwritten->size != plain.size) return keep();
  plain.identity = *overwritten;
  if (!Unchanged(plain)) return keep();
  platform::DeleteFile(plain.path);
  plain.file->Close();
  if (platform::EntryExists(plain.path)) {
    host_.Log("Error: can not remove original file. It may be locked by another process");
    return Outcome::Failed;
  }
  platform::SyncFolderOf(plain.path);
  return Outcome::Done;
}

// The steps of EncryptFile, each failure that ends the batch named by NamingTheFile.
Outcome EncryptFileSteps(const FileOperation& operation, const std::string& path) {
  Host& host_ = operation.host;
  platform::FileOpener& opener_ = operation.opener;
  cipher::TRijndael& RijndaelCipher = operation.cipher;
  if (!platform::FileExists(path) || host_.PasswordMissing()) return Outcome::Skipped;
  Encryption run(host_, opener_, RijndaelCipher);
  PlainFile plain;
  if (const auto refusal = run.CheckPlainFile(path, plain)) return *refusal;

  std::string container = ContainerPathFor(path);
  if (MakeUniquePath(container)) {
    host_.Log("Note: Encrypted file already exists.");
    host_.Log("Encrypted file will be renamed to " + container);
  }
  OutputFile out(opener_, container);
  host_.Log("Encrypting " + platform::FileNameOf(container) + " [" + plain.name + "]");
  if (!run.StageContainer(plain, out.File())) return Outcome::Failed;
  container = run.PublishContainer(out, plain, container);
  if (operation.notes) operation.notes->BeforeOverwrite(host_, path, plain.file->Descriptor());
  return run.ReplacePlainFile(plain, container);
}

}  // namespace

Outcome EncryptFile(const FileOperation& operation, const std::string& path) {
  return NamingTheFile("encrypt", path, [&] { return EncryptFileSteps(operation, path); });
}

}  // namespace quillbox::containers
