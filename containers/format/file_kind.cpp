/*
 * Judges a file in two steps: its name sorts it first, and only a name that says encrypted has its
 * content sampled, where noise confirms the name and structure overrules it. KindOf joins the two
 * steps. The HasContainerLook forms differ in where their bytes come from, but each hands a sample
 * from the start to LooksRandom, together with the size of the whole. Nothing is kept between
 * calls, and samples are wiped once judged, since they may be a person's plain text.
 */
#include "containers/format/file_kind.h"

#include <algorithm>
#include <vector>

#include "containers/format/file_names.h"
#include "containers/format/keying.h"
#include "containers/verdict/plaintext_check.h"
#include "platform/checked_file.h"
#include "platform/file_name.h"
#include "platform/secure_zero.h"
#include "platform/temporary_name.h"

namespace quillbox::containers {
namespace {

constexpr const char* kContainerExtension = ".sec";

// Whether the first bytes of a file of `size` bytes look random. The sample
// is judged again from its 17th byte on, so that a container whose first
// bytes happen to match a file signature (which the judgement takes as a
// sign of structure) is still taken for one.
bool LooksRandom(const std::vector<std::uint8_t>& sample, std::uint64_t size) {
  // A size of exactly kSaltSize is refused too: a salt alone leaves no room for content. An empty
  // file also ends here, before its sample is touched.
  if (size <= kSaltSize) return false;
  if (CheckPlaintext(sample, size) == PlaintextVerdict::Noise) return true;
  constexpr std::ptrdiff_t kSkipped = 16;
  // The sample must hold at least 16 bytes, or this iterator would lie past its end. The size
  // shrinks along with it: a 1000-byte file is judged again as one of 984.
  std::vector<std::uint8_t> rest(sample.begin() + kSkipped, sample.end());
  const bool random = CheckPlaintext(rest, size - kSkipped) == PlaintextVerdict::Noise;
  platform::secure_zero(rest);
  return random;
}

// The kind a name that says encrypted has when its content is plain.
FileKind PlainKindFor(FileKind named, bool hiddenNamesOn) {
  if (named == FileKind::HiddenNameContainer && !hiddenNamesOn) return FileKind::Plain;
  return FileKind::PlainUnderContainerName;
}

}  // namespace

FileKind KindOfName(const std::string& path) {
  const std::string name = platform::FileNameOf(path);
  if (platform::IsTemporaryName(name)) return FileKind::Temporary;
  // Only the outer characters count: "{}" passes, a lone "{" does not. The empty test must come
  // first, as front() and back() need a character.
  if (!name.empty() && name.front() == '{' && name.back() == '}') {
    return FileKind::HiddenNameContainer;
  }
  const std::string extension = platform::ExtensionOf(name);
  if (extension == kContainerExtension) {
    return IsDocumentName(name) ? FileKind::Document : FileKind::FileContainer;
  }
  // The exact spelling has returned above, so a match here differs from it in case.
  if (platform::LowerAscii(extension) == kContainerExtension) return FileKind::OtherCaseContainer;
  if (IsTextFileName(name)) return FileKind::Text;
  return FileKind::Plain;
}

bool IsEncryptedKind(FileKind kind) {
  // There is no default label, so that compilers which warn about unhandled enumerators point here
  // when a kind is added.
  switch (kind) {
    case FileKind::Document:
    case FileKind::FileContainer:
    case FileKind::OtherCaseContainer:
    case FileKind::HiddenNameContainer:
      return true;
    case FileKind::Plain:
    case FileKind::Text:
    case FileKind::Temporary:
    case FileKind::PlainUnderContainerName:
      return false;
  }
  return false;
}

bool NameSaysEncrypted(FileKind kind, bool hiddenNamesOn) {
  if (kind == FileKind::HiddenNameContainer) return hiddenNamesOn;
  return IsEncryptedKind(kind);
}

FileKind KindOf(const platform::Folder& folder, const std::string& name, bool hiddenNamesOn,
                platform::FileOpener& opener, platform::File* opened, std::uint64_t size) {
  const FileKind named = KindOfName(name);
  // A name that claims nothing is settled without reading: random bytes in a file called "a.bin"
  // leave it Plain.
  if (!IsEncryptedKind(named)) return named;
  if (opened == nullptr) {
    return HasContainerLook(folder, name, opener) ? named : PlainKindFor(named, hiddenNamesOn);
  }
  try {
    return HasContainerLook(*opened, size) ? named : PlainKindFor(named, hiddenNamesOn);
  } catch (const platform::EStreamError&) {
    return named;
  }
}

// Moves the file's position, so a caller that goes on reading must set it again. A failed read is
// not caught here but passes to the caller; KindOf turns it into the name's own kind.
bool HasContainerLook(platform::File& file, std::uint64_t size) {
  if (size <= kSaltSize) return false;
  std::vector<std::uint8_t> sample(
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kPlaintextSample)));
  file.SetPosition(0);
  file.ReadBuffer(sample.data(), sample.size());
  const bool random = LooksRandom(sample, size);
  platform::secure_zero(sample);
  return random;
}

bool HasContainerLook(const platform::Folder& folder, const std::string& name,
                      platform::FileOpener& opener) {
  try {
    platform::CheckedFile file(folder, name, opener, platform::FileMode::Read);
    // The order matters: a file that is not regular is answered before anything is read from it.
    // Either exception falls through to the final true.
    return !file.Attributes().regular || HasContainerLook(file.Stream(), file.Identity().size);
  } catch (const platform::EFileError&) {
  } catch (const platform::EStreamError&) {
  }
  return true;
}

bool HasContainerLook(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> sample(
      bytes.begin(),
      bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kPlaintextSample)));
  const bool random = LooksRandom(sample, bytes.size());
  platform::secure_zero(sample);
  return random;
}

Outcome NotAContainer(Host& host, const std::string& name) {
  host.Log("Skipping encryption of " + name + ": it has the name of an encrypted file, but its" +
           " content is not encrypted (not random data). It has been left as it is; rename it" +
           " to encrypt it.");
  return Outcome::Refused;
}

}  // namespace quillbox::containers
