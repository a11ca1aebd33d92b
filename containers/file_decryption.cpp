// DecryptFile: a file container becomes the plain file beside it, then the
// container is removed.
//
// The ciphertext is staged in the temporary folder, window by window, and
// deciphered from there. The staging file is created exclusively (mode 0600, no link followed) and
// removed on every path; a failure removes the incomplete plain file too and
// leaves the container as it was. The plain file reaches the device before
// the container goes, and a result that looks like random data (the usual
// sign of a wrong password) keeps the container.
#include <algorithm>
#include <vector>

#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/hidden_names.h"
#include "containers/keying.h"
#include "containers/plaintext_check.h"
#include "containers/session.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/temp_folder.h"

namespace quillbox::containers {
namespace {

// Creates the staging file for `stem` (the container's path without its
// last extension) exclusively, taking a free variant of the name on a clash.
std::unique_ptr<platform::FileStream> CreateStagingFile(const std::string& stem,
                                                        std::string& stagingPath) {
  stagingPath = platform::TempFolder() + platform::FileNameOf(stem) + ".tmp";
  for (;;) {
    MakeUniquePath(stagingPath);
    try {
      return std::make_unique<platform::FileStream>(stagingPath, platform::FileMode::CreateNew);
    } catch (const platform::EFileError&) {
      // Lost a race for the name: try the next variant; any other failure stands.
      if (!platform::EntryExists(stagingPath)) throw;
    }
  }
}

// The ciphertext passes through the staging file one window at a time, each
// written over the last: the staging file never grows beyond one window, so a
// large container neither fills a small temporary folder (often memory) nor
// costs fresh cache pages for every byte.
constexpr std::uint64_t kStagingWindow = 8 << 20;

// Copies the next `count` ciphertext bytes into the staging file's start and
// rewinds it for reading. Every window but the last is a whole number of
// 8192-byte chunks, so the chain runs on across windows as in one pass.
void StageWindow(platform::Stream& container, platform::FileStream& staging, std::uint32_t count,
                 CopyBuffer& buffer) {
  staging.SetPosition(0);
  CopyBytes(container, staging, count, buffer);
  staging.SetPosition(0);
}

// The first bytes of the freshly written plain file, for the randomness check.
std::vector<std::uint8_t> ReadSample(platform::FileStream& file) {
  std::vector<std::uint8_t> sample(
      static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kPlaintextSample)));
  file.SetPosition(0);
  file.ReadBuffer(sample.data(), sample.size());
  return sample;
}

}  // namespace

Outcome Session::DecryptFile(const std::string& givenPath) {
  if (!platform::FileExists(givenPath) || host_.PasswordMissing()) return Outcome::Skipped;
  if (platform::IsSymbolicLink(givenPath)) {
    host_.Log("Skipping decryption of symbolic link [" + givenPath + "]");
    return Outcome::Skipped;
  }
  std::string path = givenPath;
  std::uint64_t trailer = 0;
  bool restored = false;
  if (host_.EncryptFileNames() && LooksLikeHiddenName(path)) {
    const TRestoredName r = RestoreContainerName(host_, path);
    if (r.TrailerLength == 0) {
      const std::string name = platform::FileNameOf(path);
      host_.Log("WARNING: Either " + name + " is not an encrypted file.");
      host_.Log("or the wrong password was used.");
      host_.Log(name + " has not been decrypted.");
      return Outcome::Refused;
    }
    trailer = static_cast<std::uint64_t>(r.TrailerLength);
    path = r.NewPath;
    restored = true;
  }
  switch (ClassifyName(path)) {
    case NameClass::NotEncrypted:
      host_.Log("Skipping decryption of unencrypted file [" + path + "]");
      return Outcome::Skipped;
    case NameClass::Document:
      host_.Log("Skipping decryption of encrypted text file [" + path + "]");
      host_.Log("Open this file in the text editor");
      return Outcome::Skipped;
    case NameClass::FileContainer:
      break;
  }

  // Measured without opening, so that a locked or unreadable container
  // reaches the refusal below instead of ending the command.
  const auto measured = platform::FileSize(path);
  if (!measured) MeasureByOpening(path);  // raises the file error that explains why
  const std::uint64_t size = measured.value_or(0);
  if (size > kMaxFileSize) {
    host_.Log("Error: File is too large to decrypt.");
    host_.Log("Files must be smaller than 4GB");
    return Outcome::Refused;
  }
  if (size == 0) {
    host_.Log("Note: Skipping empty file. [" + platform::FileNameOf(path) + "]");
    return Outcome::Skipped;
  }
  if (size < trailer + kSaltSize) {
    host_.Log("Error: " + path + " is too short to be an encrypted file");
    return Outcome::Refused;
  }
  std::unique_ptr<platform::FileStream> container;
  try {
    container = std::make_unique<platform::FileStream>(path, platform::FileMode::Read);
  } catch (const platform::EFileError&) {
    host_.Log("Error: " + path + " appears to be locked or not readable");
    return Outcome::Failed;
  }

  const std::string stem = platform::WithoutExtension(path);
  const std::string plainPath0 = PlainPathFor(path);
  std::string plainPath = plainPath0;
  if (MakeUniquePath(plainPath)) {
    host_.Log("Note: Decrypted file already exists.");
    host_.Log("Decrypted file will be renamed to " + plainPath);
  }
  const std::uint64_t cipherSize = size - trailer - kSaltSize;
  std::vector<std::uint8_t> salt(kSaltSize);
  container->SetPosition(cipherSize);
  container->ReadBuffer(salt.data(), salt.size());

  std::string stagingPath;
  auto staging = CreateStagingFile(stem, stagingPath);
  PartialFile stagingCleanup(stagingPath);
  CreateFreshFile(plainPath);
  PartialFile plainCleanup(plainPath);
  platform::FileStream plain(plainPath, platform::FileMode::ReadWrite);
  const std::string shownName =
      restored ? platform::FileNameOf(givenPath) + " [" + platform::FileNameOf(plainPath0) + "]"
               : platform::FileNameOf(plainPath0);
  host_.Log("Decrypting " + shownName);
  {
    CipherWipeGuard guard(RijndaelCipher);
    {
      const SecretText password(host_.Password());
      KeyContainerCipher(RijndaelCipher, password.Text(), salt);
    }
    WritebackStream toPlain(plain);
    ProgressStream progress(toPlain, host_, 0, cipherSize);
    container->SetPosition(0);
    CopyBuffer buffer;
    for (std::uint64_t left = cipherSize; left > 0;) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kStagingWindow));
      StageWindow(*container, *staging, n, buffer);
      RijndaelCipher.DecipherStream(*staging, progress, n);
      left -= n;
    }
    FinishWithCipher(RijndaelCipher);
  }
  const PlaintextVerdict verdict = CheckPlaintext(ReadSample(plain), plain.Size());
  plain.Sync();
  plain.Close();
  platform::SyncFolderOf(plainPath);
  plainCleanup.Keep();
  container->Close();
  staging->Close();
  platform::DeleteFile(stagingPath);
  if (verdict == PlaintextVerdict::Verified) platform::DeleteFile(path);
  host_.Log("Finished Decrypting " + shownName);
  if (verdict == PlaintextVerdict::Verified) return Outcome::Done;
  if (verdict == PlaintextVerdict::Unverified) return Outcome::KeptUnverified;
  host_.Log("WARNING: " + platform::FileNameOf(plainPath) + " looks like random data.");
  host_.Log("The password may be wrong; " + platform::FileNameOf(path) + " has been kept.");
  return Outcome::LikelyWrongPassword;
}

}  // namespace quillbox::containers
