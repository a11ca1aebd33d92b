// DecryptFile: a file container becomes the plain file beside it, then the
// container is removed, but only when the plain file proves the password
// right and the container is still the file that was decrypted.
//
// Steps: open the container once (held open throughout) and read the hidden
// name (the container keeps its name and trailer throughout), check it,
// decipher it through a staging file into an output, judge the result,
// publish the plain file, and remove the container only when the result was
// verified. A crash at any moment leaves the container as it was, beside at
// most an obviously temporary file.
//
// VerifyFile runs the same steps up to the verdict, with an output that
// keeps only the sample the verdict is taken on.
//
// An output that nothing proves right (a short file, under a wrong password
// as much as under the right one) carries a mark, an extended attribute
// naming the container's salt and the size and modification time it was
// written with. A later run of the same container may replace a file that
// still carries its mark unchanged: the right password's output then takes
// the real name from a wrong password's, instead of going beside it. Nothing
// else under a taken name is ever replaced.
#include "containers/files/file_decryption.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "containers/files/device_group.h"
#include "containers/files/file_steps.h"
#include "containers/files/output_file.h"
#include "containers/files/overlapped_streams.h"
#include "containers/files/publishing.h"
#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/format/hidden_names.h"
#include "containers/format/keying.h"
#include "containers/format/limits.h"
#include "containers/verdict/plaintext_check.h"
#include "platform/checked_file.h"
#include "platform/file_name.h"
#include "platform/secure_zero.h"
#include "platform/temp_folder.h"
#include "platform/temporary_name.h"

namespace quillbox::containers {
namespace {

using Kind = platform::FolderEntryInfo::Kind;

// The ciphertext passes through the staging file one window at a time, each
// written over the last: the staging file never grows beyond one window, so a
// large container neither fills a small temporary folder (often memory) nor
// costs fresh cache pages for every byte.
constexpr std::uint64_t kStagingWindow = 8 << 20;

// The staging file in the temporary folder. Without a name where the file
// system allows it: nothing for other users to list, nothing left after a
// crash. Elsewhere under a temporary name that never carries the container's
// (a hidden name stays hidden), removed on every way out.
class StagingFile {
 public:
  explicit StagingFile(platform::FileOpener& opener)
      : folder_(OpenTempFolder()),
        file_(CreateUnseenFile(opener, *folder_, folder_->Path(), name_)) {}
  ~StagingFile() {
    if (!name_.empty()) ::unlinkat(folder_->Descriptor(), name_.c_str(), 0);
    try {
      file_->Close();
    } catch (...) {
      // Its content is thrown away.
    }
  }
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;
  platform::File& File() { return *file_; }

 private:
  static std::unique_ptr<platform::Folder> OpenTempFolder() {
    std::string path = platform::TempFolder();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      throw ETargetError(platform::DescribeFailure("Cannot create file", path, e), path, e);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return std::make_unique<platform::Folder>(fd, path);
  }

  std::unique_ptr<platform::Folder> folder_;
  std::string name_;  // empty while the file has no name
  std::unique_ptr<platform::File> file_;
};

// The mark of an unverified output (see the top of this file). Its value
// holds nothing secret: the salt is in the container for anyone to read, and
// no digest of the plaintext is kept, which would let a short file be
// guessed.
constexpr char kUnverifiedMark[] = "user.quillbox.unverified";

// The mark's value for an output of the container with `salt` that is `size`
// bytes long and was last modified when `attributes` say: a file carries its
// mark unchanged exactly when the value it has equals this one, made from
// the file as it is now.
std::string UnverifiedMark(const std::vector<std::uint8_t>& salt, std::uint64_t size,
                           const platform::FileAttributes& attributes) {
  static const char digits[] = "0123456789abcdef";
  std::string mark = "salt=";
  for (const std::uint8_t b : salt) {
    mark += digits[b >> 4];
    mark += digits[b & 15];
  }
  return mark + " size=" + std::to_string(size) +
         " modified=" + std::to_string(attributes.modifySeconds) + "." +
         std::to_string(attributes.modifyNanoseconds);
}

// The container as the run found it.
struct Container {
  std::string name;   // the file itself, under its ordinary or hidden name
  std::string named;  // the name it stands for: its own, or the hidden one
  bool hiddenName = false;
  std::uint64_t trailer = 0;
  std::uint64_t size = 0;
  std::optional<platform::CheckedFile> file;
};

// The steps of one file's decryption, over the session's parts.
class Decryption {
 public:
  Decryption(const FileOperation& operation, const platform::Folder& folder)
      : host_(operation.host),
        opener_(operation.opener),
        RijndaelCipher(operation.cipher),
        group_(operation.group),
        folder_(folder) {}

  // The checks every reading of a container begins with: its name, its
  // hidden name, its size. An outcome when the container goes no further.
  std::optional<Outcome> TakeUp(Container& c, const std::string& name);
  std::optional<Outcome> CheckName(const std::string& name);
  std::optional<Outcome> Open(Container& c);
  std::optional<Outcome> ReadHiddenName(Container& c);
  std::optional<Outcome> CheckContainer(Container& c);
  void Decipher(Container& c, platform::File* staging, platform::Stream& out);
  std::optional<Outcome> CheckPlainName(const Container& c, const std::string& plainName0,
                                        const std::string& plainName);
  std::unique_ptr<platform::CheckedFile> EarlierOutput(const std::string& plainName,
                                                       platform::File& plain, std::uint64_t size);
  std::vector<std::uint8_t> SaltOf(Container& c);
  std::unique_ptr<platform::CheckedFile> OwnUnverifiedOutput(const std::string& plainName,
                                                             const std::vector<std::uint8_t>& salt);
  void MarkUnverified(platform::File& plain, const std::vector<std::uint8_t>& salt,
                      const std::string& plainName);
  std::optional<Outcome> Conclude(Container& c, PlaintextVerdict verdict,
                                  const std::string& plainPath, std::size_t sampleSize);

 private:
  Host& host_;
  platform::FileOpener& opener_;
  cipher::TRijndael& RijndaelCipher;
  DeviceGroup* group_;
  const platform::Folder& folder_;
};

std::optional<Outcome> Decryption::TakeUp(Container& c, const std::string& name) {
  if (const auto refusal = CheckName(name)) return refusal;
  c.name = name;
  if (const auto refusal = ReadHiddenName(c)) return refusal;
  return CheckContainer(c);
}

// What the name alone says: not a file to decrypt.
std::optional<Outcome> Decryption::CheckName(const std::string& name) {
  const auto seen = folder_.Examine(name);
  if (!seen || seen->kind == Kind::Folder) return Outcome::Skipped;
  if (host_.PasswordMissing()) return Outcome::Skipped;
  if (seen->kind == Kind::Link) {
    if (!folder_.LeadsToFile(name)) return Outcome::Skipped;
    host_.Log("Skipping decryption of symbolic link [" + folder_.PathOf(name) + "]");
    return Outcome::Skipped;
  }
  if (seen->kind != Kind::File) {
    host_.Log("Skipping decryption of [" + folder_.PathOf(name) + "]: it is not a regular file");
    return Outcome::Skipped;
  }
  return std::nullopt;
}

// Opens the container once, for everything that follows; a container that
// cannot be opened is this file's failure.
std::optional<Outcome> Decryption::Open(Container& c) {
  if (c.file) return std::nullopt;
  const std::string path = folder_.PathOf(c.name);
  try {
    c.file.emplace(folder_, c.name, opener_, platform::FileMode::Read);
  } catch (const platform::EFileError& e) {
    if (e.ErrorNumber() == ELOOP) {
      host_.Log("Skipping decryption of symbolic link [" + path + "]");
      return Outcome::Skipped;
    }
    host_.Log("Error: " + path + " appears to be locked or not readable");
    return Outcome::Failed;
  }
  if (!c.file->Attributes().regular) {
    host_.Log("Skipping decryption of [" + path + "]: it is not a regular file");
    return Outcome::Skipped;
  }
  return std::nullopt;
}

// A braced name is read back from the trailer, whether or not hidden names
// are on: the option decides how new containers are named, and a hidden-name
// container someone sent must open without it. The file itself is neither
// renamed nor changed.
std::optional<Outcome> Decryption::ReadHiddenName(Container& c) {
  c.named = c.name;
  if (KindOfName(c.name) != FileKind::HiddenNameContainer) return std::nullopt;
  if (const auto refusal = Open(c)) return refusal;
  const TRestoredName r = ReadContainerName(host_, c.file->Stream(), folder_.PathOf(c.name));
  if (r.TrailerLength == 0) {
    host_.Log("WARNING: Either " + c.name + " is not an encrypted file.");
    host_.Log("or the wrong password was used.");
    host_.Log(c.name + " has not been decrypted.");
    return Outcome::Refused;
  }
  c.named = platform::FileNameOf(r.NewPath);
  c.hiddenName = true;
  c.trailer = static_cast<std::uint64_t>(r.TrailerLength);
  return std::nullopt;
}

// The refusals by name and size, the container opened for reading.
std::optional<Outcome> Decryption::CheckContainer(Container& c) {
  const std::string namedPath = folder_.PathOf(c.named);
  switch (KindOfName(c.named)) {
    case FileKind::FileContainer:
      break;
    case FileKind::Document:
      host_.Log("Skipping decryption of encrypted text file [" + namedPath + "]");
      host_.Log("Open this file in the text editor");
      return Outcome::Skipped;
    default:
      host_.Log("Skipping decryption of unencrypted file [" + namedPath + "]");
      return Outcome::Skipped;
  }
  if (const auto refusal = Open(c)) return refusal;
  c.size = c.file->Identity().size;
  if (c.size == 0) {
    host_.Log("Note: Skipping empty file. [" + c.name + "]");
    return Outcome::Skipped;
  }
  if (c.size < c.trailer + kSaltSize) {
    host_.Log("Error: " + folder_.PathOf(c.name) + " is too short to be an encrypted file");
    return Outcome::Refused;
  }
  // Nothing is encrypted without content, so this is a cut-off container or
  // no container at all; and an empty output is right under any password.
  if (c.size == c.trailer + kSaltSize) {
    host_.Log("Note: " + c.name + " holds no encrypted data, only a salt: it may have been cut" +
              " off, and an empty file would prove nothing about the password. Nothing was" +
              " written; " + c.name + " has been kept.");
    return Outcome::Refused;
  }
  if (!CipherPartFits(c.size, c.trailer + kSaltSize)) {
    host_.Log("Error: File is too large to decrypt.");
    host_.Log("Files must be smaller than 4GB");
    return Outcome::Refused;
  }
  return std::nullopt;
}

// Deciphers the container's ciphertext into `out`. With a staging file the
// ciphertext passes through it one window at a time; every window but the
// last is a whole number of 8192-byte chunks, so the chain runs on across
// windows as in one pass. Without one it is read from the container itself.
void Decryption::Decipher(Container& c, platform::File* staging, platform::Stream& out) {
  const std::uint64_t cipherSize = c.size - c.trailer - kSaltSize;
  platform::File& container = c.file->Stream();
  CipherWipeGuard guard(RijndaelCipher);
  {
    const platform::WipedText password(host_.Password());
    KeyFromContainer(RijndaelCipher, password.value, container, cipherSize);
  }
  ProgressStream progress(out, host_, 0, cipherSize);
  ReadAheadStream fromContainer(container, cipherSize);
  CopyBuffer buffer;
  for (std::uint64_t left = cipherSize; left > 0;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kStagingWindow));
    platform::Stream* source = &fromContainer;
    if (staging) {
      staging->SetPosition(0);
      CopyBytes(fromContainer, *staging, n, buffer);
      staging->SetPosition(0);
      source = staging;
    }
    RijndaelCipher.DecipherStream(*source, progress, n);
    left -= n;
  }
  FinishWithCipher(RijndaelCipher);
}

// The first bytes of a plaintext, the ones its verdict is taken on.
std::vector<std::uint8_t> SampleOf(platform::File& plain, std::uint64_t size) {
  std::vector<std::uint8_t> sample(
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kPlaintextSample)));
  plain.SetPosition(0);
  plain.ReadBuffer(sample.data(), sample.size());
  return sample;
}

// The verdict on a deciphered container: a hidden name that reads back as a
// valid container name is itself proof of the password (see
// IsRestorableName); otherwise the plaintext's own bytes decide.
PlaintextVerdict VerdictOn(const Container& c, const std::vector<std::uint8_t>& sample) {
  if (c.hiddenName) return PlaintextVerdict::Verified;
  return CheckPlaintext(sample, c.size - c.trailer - kSaltSize);
}

// The verdict on a decryption's output `plain`, whose name is `plainName`.
// A container encrypted again (a hidden-name one encrypted by a run with
// hidden names off, one received from elsewhere) deciphers to random data by
// nature, so its noise says nothing against the password; a hidden name inside
// it that reads back under the same password proves the password as the
// outer one's would.
PlaintextVerdict VerdictOnOutput(Host& host, const Container& c,
                                 const std::vector<std::uint8_t>& sample,
                                 const std::string& plainName, platform::File& plain) {
  const PlaintextVerdict verdict = VerdictOn(c, sample);
  if (verdict != PlaintextVerdict::Noise ||
      KindOfName(plainName) != FileKind::HiddenNameContainer) {
    return verdict;
  }
  return ReadContainerName(host, plain, plainName).TrailerLength > 0 ? PlaintextVerdict::Verified
                                                                     : verdict;
}

// The output of a verification: keeps the sample a verdict is taken on and
// lets the rest go, so the plaintext is never written anywhere.
class SampleSink final : public platform::Stream {
 public:
  // Never grown after this, so no copy of the sample is left in freed memory.
  SampleSink() { sample_.reserve(kPlaintextSample); }
  ~SampleSink() override { platform::secure_zero(sample_); }
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void* buffer, std::size_t count) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::size_t keep = std::min(count, kPlaintextSample - std::min(kPlaintextSample, size_));
    sample_.insert(sample_.end(), bytes, bytes + keep);
    size_ += count;
  }
  std::uint64_t Position() const override { return size_; }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t Size() const override { return size_; }
  void SetSize(std::uint64_t) override {}
  const std::vector<std::uint8_t>& Sample() const { return sample_; }

 private:
  std::vector<std::uint8_t> sample_;
  std::uint64_t size_ = 0;
};

// Whether `a` and `b` hold the same `size` bytes from their starts.
bool SameBytes(platform::File& a, platform::File& b, std::uint64_t size) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<std::uint8_t> x(kPiece), y(kPiece);
  a.SetPosition(0);
  b.SetPosition(0);
  bool same = true;
  for (std::uint64_t left = size; same && left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
    a.ReadBuffer(x.data(), n);
    b.ReadBuffer(y.data(), n);
    same = std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin());
    left -= n;
  }
  platform::secure_zero(x);
  platform::secure_zero(y);
  return same;
}

// The regular file under `plainName` or one of its free variants that holds
// exactly what `plain` holds, held open: the output of an earlier run of the
// same container, kept unverified or left by a run that was interrupted
// before it removed the container. A file that cannot be opened (locked,
// unreadable) is not it.
std::unique_ptr<platform::CheckedFile> Decryption::EarlierOutput(const std::string& plainName,
                                                                 platform::File& plain,
                                                                 std::uint64_t size) {
  for (const std::string& name : TakenVariants(folder_, plainName)) {
    const auto seen = folder_.Examine(name);
    if (!seen || seen->kind != Kind::File || seen->identity.size != size) continue;
    try {
      auto existing =
          std::make_unique<platform::CheckedFile>(folder_, name, opener_, platform::FileMode::Read);
      if (existing->Attributes().regular && SameBytes(existing->Stream(), plain, size)) {
        return existing;
      }
    } catch (const platform::EFileError&) {
    } catch (const platform::EStreamError&) {
      // It changed while it was read: not the output it was.
    }
  }
  return nullptr;
}

// The container's salt, which names it in the marks of its outputs.
std::vector<std::uint8_t> Decryption::SaltOf(Container& c) {
  std::vector<std::uint8_t> salt(kSaltSize);
  platform::File& container = c.file->Stream();
  container.SetPosition(c.size - c.trailer - kSaltSize);
  container.ReadBuffer(salt.data(), salt.size());
  container.SetPosition(0);
  return salt;
}

// The regular file under `plainName`, held open, when it carries the mark of
// an unverified output of this container (the same salt) and is as that run
// wrote it (the same size and modification time); nothing otherwise, also
// where the file system keeps no marks or the file cannot be opened.
std::unique_ptr<platform::CheckedFile> Decryption::OwnUnverifiedOutput(
    const std::string& plainName, const std::vector<std::uint8_t>& salt) {
  const auto seen = folder_.Examine(plainName);
  if (!seen || seen->kind != Kind::File) return nullptr;
  try {
    auto existing = std::make_unique<platform::CheckedFile>(folder_, plainName, opener_,
                                                            platform::FileMode::Read);
    const std::string expected =
        UnverifiedMark(salt, existing->Identity().size, existing->Attributes());
    std::string found(expected.size() + 1, '\0');
    const ssize_t n =
        ::fgetxattr(existing->Descriptor(), kUnverifiedMark, found.data(), found.size());
    if (existing->Attributes().regular && n == static_cast<ssize_t>(expected.size()) &&
        found.compare(0, expected.size(), expected) == 0) {
      return existing;
    }
  } catch (const platform::EFileError&) {
  }
  return nullptr;
}

// Marks the completed output `plain` as unverified (see the top of this
// file). Where it cannot be marked, a later run cannot tell it from a file of
// the user's, and the log says what that means.
void Decryption::MarkUnverified(platform::File& plain, const std::vector<std::uint8_t>& salt,
                                const std::string& plainName) {
  const auto identity = platform::IdentityOf(plain.Descriptor());
  const auto attributes = platform::AttributesOf(plain.Descriptor());
  int error = EIO;
  if (identity && attributes) {
    const std::string mark = UnverifiedMark(salt, identity->size, *attributes);
    if (::fsetxattr(plain.Descriptor(), kUnverifiedMark, mark.data(), mark.size(), 0) == 0) return;
    error = errno;
  }
  const std::string why = error == ENOTSUP ? "the file system keeps no extended attributes"
                                           : std::string(std::strerror(error));
  host_.Log("Note: " + plainName + " could not be marked as an unverified output (" + why +
            "). Should the password be wrong, a later run with the right one cannot tell it" +
            " from a file of yours and writes beside it instead of over it.");
}

// Why the name the container decrypts to cannot be written, said and
// returned; nothing when it can. `plainName` is the free name found for
// `plainName0`, the one the container carries.
std::optional<Outcome> Decryption::CheckPlainName(const Container& c, const std::string& plainName0,
                                                  const std::string& plainName) {
  std::string why = RefusedPlainName(plainName0, false);
  if (why.empty() && plainName != plainName0) {
    why = RefusedPlainName(plainName, true);
    if (!why.empty()) {
      why = "it exists already, and its free variant " + plainName + " " + why;
    }
  }
  if (why.empty()) return std::nullopt;
  host_.Log("Error: " + c.name + " decrypts to \"" + plainName0 + "\", which cannot be written: " +
            why + ". Nothing was written; " + c.name + " has been kept.");
  return Outcome::Refused;
}

// Removes the container when the plain file proved the password right and
// the container is still the file that was decrypted, and says what happened:
// nothing when the container was removed and its removal has yet to reach
// the device.
std::optional<Outcome> Decryption::Conclude(Container& c, PlaintextVerdict verdict,
                                            const std::string& plainPath, std::size_t sampleSize) {
  const std::string plainName = platform::FileNameOf(plainPath);
  const std::string containerName = c.name;
  const bool containerInside = IsEncryptedKind(KindOfName(PlainPathFor(c.named)));
  if (verdict == PlaintextVerdict::Verified && containerInside) {
    host_.Log("Note: " + plainName + " is itself an encrypted file; decrypt it in turn");
  }
  if (verdict == PlaintextVerdict::Verified) {
    if (!c.file->Unchanged()) {
      host_.Log("Error: " + containerName + " was changed or replaced while it was being" +
                " decrypted; it has been kept. " + plainName + " holds what it was before.");
      return Outcome::Failed;
    }
    if (c.file->Remove()) {
      CloseRemoved(group_, *c.file);
      return std::nullopt;
    }
    const std::string why = std::strerror(errno);
    host_.Log("Error: " + containerName + " could not be removed (" + why + ")" +
              (c.file->Name() == containerName
                   ? std::string()
                   : "; it is now " + c.file->Path() + ", which the next run removes"));
    return Outcome::Failed;
  }
  if (verdict == PlaintextVerdict::Noise && containerInside) {
    host_.Log("Note: " + plainName + " is itself an encrypted file (its name says so, and its" +
              " content is random data); it was written, and " + containerName +
              " has been kept. Decrypt " + plainName +
              " in turn: if that password does not open it either, the one used for " +
              containerName + " was probably wrong.");
    return Outcome::KeptUnverified;
  }
  if (verdict == PlaintextVerdict::Noise) {
    host_.Log("Note: " + plainName +
              " looks like random data; nothing in it proves the password right. It was written" +
              " as asked, and " + containerName + " has been kept.");
    return Outcome::KeptUnverified;
  }
  const char* why = sampleSize < kTextMinimum ? "it is too short to check"
                                              : "nothing in it proves the password right";
  host_.Log("Note: " + plainName + " could not be verified (" + why + "); " + containerName +
            " has been kept.");
  return Outcome::KeptUnverified;
}

}  // namespace

FileTask DecryptFileTask(FileOperation operation, const platform::Folder& folder, std::string name,
                         RandomLooking randomLooking) {
  Host& host_ = operation.host;
  DeviceGroup* const group = operation.group;
  Outcome outcome = Outcome::Failed;
  try {
    Decryption run(operation, folder);
    Container c;
    if (const auto refusal = run.TakeUp(c, name)) co_return *refusal;

    const std::string plainName0 = platform::FileNameOf(PlainPathFor(c.named));
    std::string plainName = plainName0;
    const bool taken = MakeUniquePath(folder, plainName);
    const std::vector<std::uint8_t> salt = run.SaltOf(c);
    // What an earlier run of this container wrote unverified, unchanged
    // since, gives its name to this run's output (see the top of this file).
    // It is looked at again, and held, only when the output is complete.
    const bool supersedes = taken && run.OwnUnverifiedOutput(plainName0, salt);
    if (supersedes) plainName = plainName0;
    if (const auto refusal = run.CheckPlainName(c, plainName0, plainName)) co_return *refusal;
    const std::string shownName = c.hiddenName ? name + " [" + plainName0 + "]" : plainName0;
    // The staging file goes as soon as the deciphering is done, before any
    // wait for the device.
    std::optional<StagingFile> staging;
    staging.emplace(operation.opener);
    OutputFile plain(operation.opener, folder, plainName);
    host_.Log("Decrypting " + shownName);
    {
      WritebackStream toPlain(plain.File());
      WriteBehindStream behind(toPlain, c.size);
      run.Decipher(c, &staging->File(), behind);
      behind.Finish();
    }
    staging.reset();
    const std::uint64_t plainSize = c.size - c.trailer - kSaltSize;
    const std::vector<std::uint8_t> sample = SampleOf(plain.File(), plainSize);
    const PlaintextVerdict verdict = VerdictOnOutput(host_, c, sample, plainName0, plain.File());
    // What an earlier run wrote is not written a second time: running a
    // command twice, or again after it was interrupted, leaves the folder as
    // one run does.
    auto earlier = run.EarlierOutput(plainName0, plain.File(), plainSize);
    if (earlier && verdict != PlaintextVerdict::Verified) {
      host_.Log("Finished Decrypting " + shownName);
      host_.Log("Note: " + name + " is already decrypted: " + earlier->Name() +
                " holds the same bytes, and no new copy was written. Nothing in it proves the" +
                " password right; " + name + " has been kept.");
      co_return Outcome::KeptUnverified;
    }
    // The noise a wrong password gives never takes a real name: under it, it
    // would pass for the file, and push the right password's output aside.
    if (verdict == PlaintextVerdict::Noise && randomLooking == RandomLooking::Withhold &&
        !IsEncryptedKind(KindOfName(plainName0))) {
      host_.Log("Finished Decrypting " + shownName);
      host_.Log("WARNING: " + plainName0 +
                " looks like random data: the password is probably wrong. Nothing was written; " +
                name + " has been kept.");
      co_return Outcome::LikelyWrongPassword;
    }
    std::optional<std::string> plainPath;
    if (!earlier) {
      if (taken && !supersedes) {
        host_.Log("Note: Decrypted file already exists.");
        host_.Log("Decrypted file will be renamed to " + folder.PathOf(plainName));
      }
      // Said while the file's lines are together; what may still fail (the
      // output reaching the device under its name) has lines of its own.
      host_.Log("Finished Decrypting " + shownName);
      plain.Complete(c.file->Attributes());
      if (verdict != PlaintextVerdict::Verified) run.MarkUnverified(plain.File(), salt, plainName0);
      plainPath =
          co_await PublishInOrder(group, folder, plain.File(), [&]() -> std::optional<std::string> {
            // Another container of the same file, in the same group, may have
            // given it its name meanwhile.
            earlier = run.EarlierOutput(plainName0, plain.File(), plainSize);
            if (earlier) return std::nullopt;
            if (auto superseded = supersedes ? run.OwnUnverifiedOutput(plainName0, salt) : nullptr;
                superseded && superseded->Unchanged()) {
              // Complete and on the device: it takes the name in one rename.
              std::string path = plain.RevealOver();
              host_.Log(
                  "Note: " + plainName0 + " held what an earlier run wrote from " + name +
                  " without being able to verify it, unchanged since; it was replaced by this" +
                  " run's output.");
              return path;
            }
            std::string path = plain.Reveal();
            if (supersedes) {
              host_.Log("Note: " + plainName0 + " was changed while " + name +
                        " was being decrypted;" +
                        " it was left as it is, and the decrypted file is " + path);
            }
            return path;
          });
      if (earlier && verdict != PlaintextVerdict::Verified) {
        host_.Log("Note: " + name + " is already decrypted: " + earlier->Name() +
                  " holds the same bytes, and no new copy was written. Nothing in it proves the" +
                  " password right; " + name + " has been kept.");
        co_return Outcome::KeptUnverified;
      }
    } else {
      host_.Log("Finished Decrypting " + shownName);
    }
    if (earlier) {
      host_.Log("Note: " + name + " is already decrypted: " + earlier->Name() +
                " holds the same bytes, and no new copy was written");
      // Whoever put it there, it is on the device before the container goes.
      plainPath = co_await PublishInOrder(group, folder, earlier->Stream(),
                                          [&] { return earlier->Path(); });
      earlier.reset();
    }
    if (const auto ended = run.Conclude(c, verdict, *plainPath, sample.size())) co_return *ended;
    const int error = co_await FolderOnDevice(group, folder);
    co_return FolderSyncedOrSay(host_, folder, error, "the removal of " + c.name) ? Outcome::Done
                                                                                  : Outcome::Failed;
  } catch (...) {
    outcome = FailureRuleFor(host_, "decrypt", folder.PathOf(name));
  }
  co_return outcome;
}

namespace {

// The front of a decryption, then a verdict on what the container
// deciphers to, which is let go as it comes: nothing is written, not even
// into the temporary folder.
Outcome VerifyFileSteps(const FileOperation& operation, const platform::Folder& folder,
                        const std::string& name) {
  Host& host_ = operation.host;
  Decryption run(operation, folder);
  Container c;
  if (const auto refusal = run.TakeUp(c, name)) return *refusal;
  const std::string plainName = platform::FileNameOf(PlainPathFor(c.named));
  const std::string shownName = name + " [" + plainName + "]";
  SampleSink sink;
  run.Decipher(c, nullptr, sink);
  const PlaintextVerdict verdict = VerdictOn(c, sink.Sample());
  if (verdict == PlaintextVerdict::Noise && IsEncryptedKind(KindOfName(plainName))) {
    host_.Log("Note: " + shownName + " decrypts to an encrypted file (its name says so, and its" +
              " content is random data): nothing in it proves the password right or wrong");
    return Outcome::KeptUnverified;
  }
  switch (verdict) {
    case PlaintextVerdict::Verified:
      host_.Log("Verified " + shownName + ": the password opens it");
      return Outcome::Done;
    case PlaintextVerdict::Noise:
      host_.Log("WARNING: " + shownName +
                " decrypts to random data: the password is probably wrong");
      return Outcome::LikelyWrongPassword;
    case PlaintextVerdict::Unverified:
      break;
  }
  const char* why = sink.Sample().size() < kTextMinimum ? "it is too short to check"
                                                        : "nothing in it proves the password right";
  host_.Log("Note: " + shownName + " could not be verified (" + why + ")");
  return Outcome::KeptUnverified;
}

}  // namespace

Outcome VerifyFile(const FileOperation& operation, const platform::Folder& folder,
                   const std::string& name) {
  return UnderFailureRule(operation.host, "verify", folder.PathOf(name),
                          [&] { return VerifyFileSteps(operation, folder, name); });
}

Outcome VerifyFile(const FileOperation& operation, const std::string& path) {
  return AtNamedPath(path, [&](const platform::Folder& folder, const std::string& name) {
    return VerifyFile(operation, folder, name);
  });
}

Outcome DecryptFile(const FileOperation& operation, const platform::Folder& folder,
                    const std::string& name, RandomLooking randomLooking) {
  return RunAlone(DecryptFileTask(operation, folder, name, randomLooking));
}

Outcome DecryptFile(const FileOperation& operation, const std::string& path,
                    RandomLooking randomLooking) {
  return AtNamedPath(path, [&](const platform::Folder& folder, const std::string& name) {
    return DecryptFile(operation, folder, name, randomLooking);
  });
}

}  // namespace quillbox::containers
