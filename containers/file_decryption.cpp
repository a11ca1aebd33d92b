// DecryptFile: a file container becomes the plain file beside it, then the
// container is removed, but only when the plain file proves the password
// right.
//
// Steps: read the hidden name (the container keeps its name and trailer
// throughout), check the container, decipher it through a staging file into
// a plain file under a temporary name, judge the result, publish the plain
// file, and remove the container only when the result was verified. A crash
// at any moment leaves the container as it was, beside at most an obviously
// temporary file.
#include "containers/file_decryption.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/hidden_names.h"
#include "containers/keying.h"
#include "containers/output_file.h"
#include "containers/plaintext_check.h"
#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/temp_folder.h"

namespace quillbox::containers {
namespace {

// The ciphertext passes through the staging file one window at a time, each
// written over the last: the staging file never grows beyond one window, so a
// large container neither fills a small temporary folder (often memory) nor
// costs fresh cache pages for every byte.
constexpr std::uint64_t kStagingWindow = 8 << 20;

// The container as the run found it.
struct Container {
  std::string path;   // the file itself, under its ordinary or hidden name
  std::string named;  // the name it stands for: its own, or the hidden one
  bool hiddenName = false;
  std::uint64_t trailer = 0;
  std::uint64_t size = 0;
  std::unique_ptr<platform::File> file;
  platform::FileAttributes attributes;
};

// The steps of one file's decryption, over the session's parts.
class Decryption {
 public:
  Decryption(Host& host, platform::FileOpener& opener, cipher::TRijndael& cipher)
      : host_(host), opener_(opener), RijndaelCipher(cipher) {}

  std::optional<Outcome> ReadHiddenName(Container& c);
  std::optional<Outcome> CheckContainer(Container& c);
  std::unique_ptr<platform::File> CreateStagingFile(const std::string& stem, std::string& path);
  std::vector<std::uint8_t> Decipher(Container& c, platform::File& staging, platform::File& plain);
  Outcome Conclude(const Container& c, PlaintextVerdict verdict, const std::string& plainPath,
                   const std::string& shownName, std::size_t sampleSize);

 private:
  Host& host_;
  platform::FileOpener& opener_;
  cipher::TRijndael& RijndaelCipher;
};

std::unique_ptr<platform::File> OpenOrNull(platform::FileOpener& opener, const std::string& path) {
  try {
    return opener.Open(path, platform::FileMode::Read);
  } catch (const platform::EFileError&) {
    return nullptr;
  }
}

std::optional<Outcome> LockedOrUnreadable(Host& host, const std::string& path) {
  host.Log("Error: " + path + " appears to be locked or not readable");
  return Outcome::Failed;
}

// With hidden names on, a braced name is read back from the trailer; the
// file itself is neither renamed nor changed.
std::optional<Outcome> Decryption::ReadHiddenName(Container& c) {
  c.named = c.path;
  if (!host_.EncryptFileNames() || !LooksLikeHiddenName(c.path)) return std::nullopt;
  c.file = OpenOrNull(opener_, c.path);
  if (!c.file) return LockedOrUnreadable(host_, c.path);
  const TRestoredName r = ReadContainerName(host_, *c.file, c.path);
  if (r.TrailerLength == 0) {
    const std::string name = platform::FileNameOf(c.path);
    host_.Log("WARNING: Either " + name + " is not an encrypted file.");
    host_.Log("or the wrong password was used.");
    host_.Log(name + " has not been decrypted.");
    return Outcome::Refused;
  }
  c.named = r.NewPath;
  c.hiddenName = true;
  c.trailer = static_cast<std::uint64_t>(r.TrailerLength);
  return std::nullopt;
}

// The refusals by name and size, then the container opened for reading.
std::optional<Outcome> Decryption::CheckContainer(Container& c) {
  switch (ClassifyName(c.named)) {
    case NameClass::NotEncrypted:
      host_.Log("Skipping decryption of unencrypted file [" + c.named + "]");
      return Outcome::Skipped;
    case NameClass::Document:
      host_.Log("Skipping decryption of encrypted text file [" + c.named + "]");
      host_.Log("Open this file in the text editor");
      return Outcome::Skipped;
    case NameClass::FileContainer:
      break;
  }
  // Measured without opening, so that a locked or unreadable container
  // reaches the refusal below instead of ending the command.
  const auto measured = platform::FileSize(c.path);
  if (!measured) MeasureByOpening(c.path);  // raises the file error that explains why
  c.size = *measured;
  if (c.size > kMaxFileSize) {
    host_.Log("Error: File is too large to decrypt.");
    host_.Log("Files must be smaller than 4GB");
    return Outcome::Refused;
  }
  if (c.size == 0) {
    host_.Log("Note: Skipping empty file. [" + platform::FileNameOf(c.path) + "]");
    return Outcome::Skipped;
  }
  if (c.size < c.trailer + kSaltSize) {
    host_.Log("Error: " + c.path + " is too short to be an encrypted file");
    return Outcome::Refused;
  }
  if (!c.file) c.file = OpenOrNull(opener_, c.path);
  if (!c.file) return LockedOrUnreadable(host_, c.path);
  // The plain file gets the container's mode and times; 0600 and now when
  // they cannot be read.
  if (const auto attributes = platform::AttributesOf(c.file->Descriptor())) {
    c.attributes = *attributes;
  } else {
    c.attributes.mode = 0600;
  }
  return std::nullopt;
}

// Creates the staging file for `stem` (the container's name without its last
// extension) in the temporary folder, exclusively, taking a free variant of
// the name on a clash.
std::unique_ptr<platform::File> Decryption::CreateStagingFile(const std::string& stem,
                                                              std::string& path) {
  path = platform::TempFolder() + platform::FileNameOf(stem) + ".tmp";
  for (;;) {
    MakeUniquePath(path);
    try {
      return opener_.Open(path, platform::FileMode::CreateNew);
    } catch (const platform::EFileError&) {
      // Lost a race for the name: try the next variant; any other failure stands.
      if (!platform::EntryExists(path)) throw;
    }
  }
}

// Deciphers the container's ciphertext into `plain`, staging it one window
// at a time; every window but the last is a whole number of 8192-byte chunks,
// so the chain runs on across windows as in one pass. Returns the start of
// the plaintext, for judging it.
std::vector<std::uint8_t> Decryption::Decipher(Container& c, platform::File& staging,
                                               platform::File& plain) {
  const std::uint64_t cipherSize = c.size - c.trailer - kSaltSize;
  std::vector<std::uint8_t> salt(kSaltSize);
  c.file->SetPosition(cipherSize);
  c.file->ReadBuffer(salt.data(), salt.size());

  {
    CipherWipeGuard guard(RijndaelCipher);
    {
      const platform::WipedText password(host_.Password());
      KeyContainerCipher(RijndaelCipher, password.value, salt);
    }
    WritebackStream toPlain(plain);
    ProgressStream progress(toPlain, host_, 0, cipherSize);
    c.file->SetPosition(0);
    CopyBuffer buffer;
    for (std::uint64_t left = cipherSize; left > 0;) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kStagingWindow));
      staging.SetPosition(0);
      CopyBytes(*c.file, staging, n, buffer);
      staging.SetPosition(0);
      RijndaelCipher.DecipherStream(staging, progress, n);
      left -= n;
    }
    FinishWithCipher(RijndaelCipher);
  }
  std::vector<std::uint8_t> sample(
      static_cast<std::size_t>(std::min<std::uint64_t>(cipherSize, kPlaintextSample)));
  plain.SetPosition(0);
  plain.ReadBuffer(sample.data(), sample.size());
  return sample;
}

// Removes the container when the plain file proved the password right, and
// says what happened.
Outcome Decryption::Conclude(const Container& c, PlaintextVerdict verdict,
                             const std::string& plainPath, const std::string& shownName,
                             std::size_t sampleSize) {
  const std::string plainName = platform::FileNameOf(plainPath);
  const std::string containerName = platform::FileNameOf(c.path);
  if (verdict == PlaintextVerdict::Verified) {
    platform::DeleteFile(c.path);
    host_.Log("Finished Decrypting " + shownName);
    if (!platform::EntryExists(c.path)) return Outcome::Done;
    host_.Log("Error: " + containerName + " could not be removed");
    return Outcome::Failed;
  }
  host_.Log("Finished Decrypting " + shownName);
  if (verdict == PlaintextVerdict::Noise) {
    host_.Log("WARNING: " + plainName + " looks like random data.");
    host_.Log("The password may be wrong; " + containerName + " has been kept.");
    return Outcome::LikelyWrongPassword;
  }
  const char* why = sampleSize < kTextMinimum ? "it is too short to check"
                                              : "nothing in it proves the password right";
  host_.Log("Note: " + plainName + " could not be verified (" + why + "); " + containerName +
            " has been kept.");
  return Outcome::KeptUnverified;
}

// The steps of DecryptFile, each failure that ends the batch named by NamingTheFile.
Outcome DecryptFileSteps(const FileOperation& operation, const std::string& path) {
  Host& host_ = operation.host;
  platform::FileOpener& opener_ = operation.opener;
  cipher::TRijndael& RijndaelCipher = operation.cipher;
  if (!platform::FileExists(path) || host_.PasswordMissing()) return Outcome::Skipped;
  if (platform::IsSymbolicLink(path)) {
    host_.Log("Skipping decryption of symbolic link [" + path + "]");
    return Outcome::Skipped;
  }
  Decryption run(host_, opener_, RijndaelCipher);
  Container c;
  c.path = path;
  if (const auto refusal = run.ReadHiddenName(c)) return *refusal;
  if (const auto refusal = run.CheckContainer(c)) return *refusal;

  const std::string plainPath0 = PlainPathFor(c.named);
  std::string plainPath = plainPath0;
  if (MakeUniquePath(plainPath)) {
    host_.Log("Note: Decrypted file already exists.");
    host_.Log("Decrypted file will be renamed to " + plainPath);
  }
  const std::string shownName =
      c.hiddenName ? platform::FileNameOf(path) + " [" + platform::FileNameOf(plainPath0) + "]"
                   : platform::FileNameOf(plainPath0);
  std::string stagingPath;
  const auto staging = run.CreateStagingFile(platform::WithoutExtension(c.named), stagingPath);
  PartialFile stagingCleanup(stagingPath);
  OutputFile plain(opener_, plainPath);
  host_.Log("Decrypting " + shownName);
  const std::vector<std::uint8_t> sample = run.Decipher(c, *staging, plain.File());
  staging->Close();
  // A hidden name that reads back as a valid container name is itself proof
  // of the password (see IsRestorableName); an empty file is right under any
  // password.
  const std::uint64_t plainSize = c.size - c.trailer - kSaltSize;
  const PlaintextVerdict verdict = c.hiddenName || plainSize == 0
                                       ? PlaintextVerdict::Verified
                                       : CheckPlaintext(sample, plainSize);
  plainPath = plain.Publish(c.attributes);
  c.file->Close();
  return run.Conclude(c, verdict, plainPath, shownName, sample.size());
}

}  // namespace

Outcome DecryptFile(const FileOperation& operation, const std::string& path) {
  return NamingTheFile("decrypt", path, [&] { return DecryptFileSteps(operation, path); });
}

}  // namespace quillbox::containers
