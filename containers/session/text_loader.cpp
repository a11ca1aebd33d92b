/*
 * Turns a file that a person named into UTF-8 text in stages: OpenNamedFile settles which entry
 * the name leads to and opens it, ReadWholeFile copies its bytes, and DecodeTextBytes picks the
 * decoder from the leading bytes. IsLosslessText tests the same marks without converting anything,
 * so a caller can learn whether decoding would change the data. The functions share no state; each
 * hands its result to the next.
 */
#include "containers/session/text_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/utf.h"

namespace quillbox::containers {
namespace {

// The length test comes first, so a file shorter than the mark does not match and nothing past its
// end is read.
bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view mark) {
  return bytes.size() >= mark.size() &&
         std::string_view(reinterpret_cast<const char*>(bytes.data()), mark.size()) == mark;
}

std::string FromUtf16(const std::vector<std::uint8_t>& bytes, bool bigEndian) {
  std::u16string units;
  // The mark fills bytes 0 and 1, so units start at 2, and an odd last byte is dropped:
  // little-endian FF FE 41 00 42 gives the single unit 0x0041.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const int high = bigEndian ? bytes[i] : bytes[i + 1];
    const int low = bigEndian ? bytes[i + 1] : bytes[i];
    units += static_cast<char16_t>((high << 8) | low);
  }
  return platform::Utf16ToUtf8(units);
}

// A descriptor closed when it goes.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    // A failed open is held as a negative number, so the result can be wrapped first and tested
    // afterwards.
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  const int fd;
};

}  // namespace

std::string KindOfEntry(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a regular file";
}

std::unique_ptr<platform::File> OpenNamedFile(const std::string& path) {
  const auto fail = [&](int e) {
    return platform::EFileError(platform::DescribeFailure("Cannot open file", path, e), path, e);
  };
  // Links are followed as the person who named the file expects, once and
  // here; what is opened afterwards is the last name itself, never through a
  // link and never waiting for a pipe's writer.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) throw fail(errno);
  const std::string resolved(real);
  std::free(real);
  // The folder is held by a path-only descriptor: reaching a file needs no
  // right to list its folder.
  const std::string part = platform::FolderPart(resolved);
  const Descriptor folder(
      ::open(part.empty() ? "." : part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) throw fail(errno);
  const std::string name = platform::FileNameOf(resolved);
  // Declared outside the block because the identity found by the probe is compared again after the
  // probe is closed.
  struct stat looked {};
  {
    // A look first, so that what is not a regular file is named as what it
    // is before any lock is tried on it.
    const Descriptor probe(
        ::openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (probe.fd < 0 || ::fstat(probe.fd, &looked) != 0) throw fail(errno);
  }
  if (!S_ISREG(looked.st_mode)) {
    throw platform::EFileError(path + " is " + KindOfEntry(looked.st_mode) +
                                   ", not a regular file; only a regular file is read",
                               path, EINVAL);
  }
  auto file = std::make_unique<platform::FileStream>(platform::FileAt{folder.fd, name, path},
                                                     platform::FileMode::Read);
  struct stat opened {};
  // The name is looked up twice, by the probe and by FileStream. Device and inode together
  // identify a file, so a different pair means that another entry took the name in between.
  if (::fstat(file->Descriptor(), &opened) != 0 || opened.st_dev != looked.st_dev ||
      opened.st_ino != looked.st_ino) {
    throw platform::EFileError(path + " was replaced while it was being opened", path, EAGAIN);
  }
  return file;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  const std::unique_ptr<platform::File> file = OpenNamedFile(path);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->Size()));
  // Cuts the vector to the count that Read returned; bytes added to the file after Size was taken
  // are not read.
  bytes.resize(file->Read(bytes.data(), bytes.size()));
  return bytes;
}

std::string LoadTextFile(const std::string& path) {
  return DecodeTextBytes(ReadWholeFile(path));
}

std::string DecodeTextBytes(const std::vector<std::uint8_t>& bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return FromUtf16(bytes, false);
  if (StartsWith(bytes, "\xFE\xFF")) return FromUtf16(bytes, true);
  const std::size_t skip = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + skip,
                              bytes.size() - skip);
  if (platform::IsValidUtf8(text)) return std::string(text);
  // Ill-formed sequences are replaced on the way through UTF-16, so valid text returns above
  // unchanged.
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

// Even length, and every surrogate in its pair.
bool IsWellFormedUtf16(const std::vector<std::uint8_t>& bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return false;
  bool expectLow = false;
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const int high = bigEndian ? bytes[i] : bytes[i + 1];
    const bool isHigh = high >= 0xD8 && high <= 0xDB, isLow = high >= 0xDC && high <= 0xDF;
    // One comparison catches a low surrogate without a high one before it and a high one without a
    // low one after it. D83D DE00 passes: the first unit sets expectLow, the second meets it.
    if (isLow != expectLow) return false;
    expectLow = isHigh;
  }
  // A high surrogate as the last unit leaves expectLow set and fails here.
  return !expectLow;
}

bool IsLosslessText(const std::vector<std::uint8_t>& bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return IsWellFormedUtf16(bytes, false);
  if (StartsWith(bytes, "\xFE\xFF")) return IsWellFormedUtf16(bytes, true);
  // The UTF-8 mark needs no branch of its own, since EF BB BF is itself valid UTF-8.
  return platform::IsValidUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quillbox::containers
