/*
 * Derives names from names: a text's document, a plain file's container and the way back, and a
 * free name in place of a taken one. PlainPathFor undoes ContainerPathFor, so the two must change
 * together. The search for a free name is written once, in MakeUnique, which gets its test for
 * "taken" from the caller; TakenVariants uses that to record the names the search passes over.
 */
#include "containers/format/file_names.h"

#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/tick_counter.h"

namespace quillbox::containers {
namespace {

constexpr const char* kContainerExtension = ".sec";
constexpr const char* kNoExtension = ".noext";

// The last three characters of `base` as a number from 1 to 999, or 0.
int TrailingNumber(const std::string& base) {
  // "000" gives 0 as well, so it counts as no number.
  if (base.size() < 3) return 0;
  int value = 0;
  for (std::size_t i = base.size() - 3; i < base.size(); ++i) {
    if (base[i] < '0' || base[i] > '9') return 0;
    value = value * 10 + (base[i] - '0');
  }
  return value;
}

// The value must lie between 0 and 999: with four digits the unsigned subtraction below would wrap
// round. MakeUnique stops before 1000 for this reason.
std::string ThreeDigits(int value) {
  std::string digits = std::to_string(value);
  return std::string(3 - digits.size(), '0') + digits;
}

}  // namespace

bool IsTextFileName(const std::string& path) {
  return platform::LowerAscii(platform::ExtensionOf(path)) == ".txt";
}

bool IsDocumentName(const std::string& path) {
  return platform::ExtensionOf(path) == kContainerExtension &&
         platform::ExtensionOf(platform::BareNameOf(path)).empty();
}

std::string DocumentNameFor(const std::string& path) {
  if (IsDocumentName(path)) return path;
  // Inner dots must go, or the result would have two extensions and be taken for a file container:
  // "my.notes.txt" becomes "my-notes.sec".
  std::string bare = platform::BareNameOf(path);
  // A leading dot marks a hidden file, not an extension, and stays.
  for (std::size_t i = 1; i < bare.size(); ++i) {
    if (bare[i] == '.') bare[i] = '-';
  }
  return platform::JoinFolder(platform::FolderPart(path), bare + kContainerExtension);
}

// Its own inverse, as 13 + 13 makes the full 26: ".txt" gives ".gkg" and that gives ".txt" again.
// Dots, digits and bytes beyond ASCII stay.
std::string Rot13(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>('A' + (c - 'A' + 13) % 26);
  }
  return out;
}

std::string ContainerPathFor(const std::string& path) {
  const std::string extension = platform::ExtensionOf(path);
  const std::string stem = platform::WithoutExtension(path);
  // The mark keeps "README" from becoming "README.sec", which would be a document's name.
  if (extension.empty()) return stem + kNoExtension + kContainerExtension;
  // ROT13 of ".abrkg" is the no-extension mark itself.
  if (Rot13(extension) == kNoExtension) return path + kNoExtension + kContainerExtension;
  return stem + Rot13(extension) + kContainerExtension;
}

std::string PlainPathFor(const std::string& containerPath) {
  const std::string s = platform::WithoutExtension(containerPath);
  const std::string x = platform::ExtensionOf(s);
  const std::string plain = platform::WithoutExtension(s);
  // The mark is compared before ROT13 is undone: "f.abrkg.noext.sec" gives back "f.abrkg", while
  // "f.cqs.sec" gives "f.pdf".
  return x == kNoExtension ? plain : plain + Rot13(x);
}

std::string RefusedPlainName(const std::string& name, bool madeUp) {
  if (name.empty() || name == "." || name == "..") return "it is no file's name";
  if (madeUp && name.front() == '-') return "would begin with \"-\"";
  return "";
}

namespace {

// `taken` answers whether a name is taken; every name it is asked about is
// one the search passes over unless it answers false.
template <typename Taken>
bool MakeUnique(std::string& path, Taken taken) {
  if (!taken(path)) return false;
  const std::string folder = platform::FolderPart(path);
  const std::string name = platform::FileNameOf(path);
  const std::string bare = platform::BareNameOf(path);
  // The stem ends at the first dot, so the number goes before all the extensions and the kind they
  // tell survives: "report.cqs.sec" becomes "report-001.cqs.sec".
  const std::string stem = bare.substr(0, bare.find('.'));
  const std::string suffix = name.substr(stem.size());
  std::string base = folder + stem;
  std::string candidate = path;
  for (int round = 0; round < 1000 && taken(candidate); ++round) {
    // Digits the name already ends in are counted on: "IMG2024" is followed by "IMG2025", not
    // "IMG2024-001".
    const int n = TrailingNumber(base);
    if (n > 0 && n + 1 > 999) break;
    if (n > 0) {
      base.replace(base.size() - 3, 3, ThreeDigits(n + 1));
    } else {
      base += "-001";
    }
    candidate = base + suffix;
  }
  // Still taken when the count stopped at 999; the tick count then goes after the original stem,
  // without the numbers tried.
  if (taken(candidate)) {
    candidate = folder + stem + std::to_string(platform::TickCountMs()) + suffix;
  }
  path = candidate;
  return true;
}

}  // namespace

bool MakeUniquePath(std::string& path) {
  return MakeUnique(path, [](const std::string& p) { return platform::EntryExists(p); });
}

bool MakeUniquePath(const platform::Folder& folder, std::string& name) {
  return MakeUnique(name, [&](const std::string& n) { return folder.Has(n); });
}

std::vector<std::string> TakenVariants(const platform::Folder& folder, const std::string& name) {
  std::vector<std::string> taken;
  std::string free = name;
  MakeUnique(free, [&](const std::string& n) {
    if (!folder.Has(n)) return false;
    // The search asks about a name again before moving on, but only directly after the first time,
    // so comparing with the last entry is enough to keep duplicates out.
    if (taken.empty() || taken.back() != n) taken.push_back(n);
    return true;
  });
  return taken;
}

}  // namespace quillbox::containers
