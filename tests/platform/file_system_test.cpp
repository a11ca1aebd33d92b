#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/checked_file.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/temp_folder.h"
#include "platform/temporary_name.h"
#include "platform/tick_counter.h"

namespace qp = quillbox::platform;
namespace fs = std::filesystem;

namespace {

class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillbox-fs-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Make(const std::string& name, const std::string& content = "x") const {
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string dir_;
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST_F(FileSystem, KindsOfEntries) {
  const auto file = Make("file");
  fs::create_directory(Path("dir"));
  fs::create_symlink(file, Path("link"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_symlink(Path("dir"), Path("dirlink"));

  struct Case {
    const char* name;
    bool file, directory, entry, link;
  };
  const Case cases[] = {
      {"file", true, false, true, false},   {"dir", false, true, true, false},
      {"link", true, false, true, true},    {"dangling", false, false, true, true},
      {"dirlink", false, true, true, true}, {"missing", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qp::FileExists(Path(c.name)), c.file);
    EXPECT_EQ(qp::DirectoryExists(Path(c.name)), c.directory);
    EXPECT_EQ(qp::EntryExists(Path(c.name)), c.entry);
    EXPECT_EQ(qp::IsSymbolicLink(Path(c.name)), c.link);
  }
}

TEST_F(FileSystem, SizeIsSixtyFourBits) {
  const auto file = Make("sparse");
  const std::uint64_t five_gib = 5ull << 30;
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(five_gib)), 0);
  EXPECT_EQ(qp::FileSize(file), five_gib);
  ASSERT_EQ(::truncate(file.c_str(), 3), 0);
  EXPECT_EQ(qp::FileSize(file), 3u);
  EXPECT_EQ(Read(file), std::string("x\0\0", 3));
  EXPECT_EQ(qp::FileSize(Path("missing")), std::nullopt);
}

TEST_F(FileSystem, RenameNoReplaceKeepsAnExistingTarget) {
  const auto a = Make("a", "A");
  const auto b = Make("b", "B");
  const qp::Folder folder = qp::Folder::Holding(a);
  EXPECT_FALSE(folder.RenameNoReplace("a", "b"));
  EXPECT_EQ(Read(a), "A");
  EXPECT_EQ(Read(b), "B");
  // A dangling link is an entry too, and must not be replaced either.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  EXPECT_FALSE(folder.RenameNoReplace("a", "dangling"));
  EXPECT_TRUE(folder.RenameNoReplace("a", "c"));
  EXPECT_EQ(Read(Path("c")), "A");
  EXPECT_FALSE(qp::EntryExists(a));
  EXPECT_FALSE(folder.RenameNoReplace("missing", "d"));
}

TEST_F(FileSystem, ACheckedFileIsRenamedAndRemovedOnlyWhileItsNameLeadsToIt) {
  const qp::Folder folder = qp::Folder::Holding(Make("held", "held"));
  {
    // Removed while its name leads to it; nothing else is touched.
    Make("other", "other");
    qp::CheckedFile file(folder, "held", qp::SystemFileOpener(), qp::FileMode::Read);
    EXPECT_TRUE(file.StillNamed());
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(qp::EntryExists(Path("held")));
    EXPECT_EQ(Read(Path("other")), "other");
  }
  {
    // Another file moved onto its name, or a link put there: neither is
    // renamed or removed, and the answer says why.
    Make("held", "held");
    qp::CheckedFile file(folder, "held", qp::SystemFileOpener(), qp::FileMode::Read);
    fs::rename(Path("other"), Path("held"));
    EXPECT_FALSE(file.StillNamed());
    EXPECT_FALSE(file.Remove());
    EXPECT_EQ(errno, ESTALE);
    EXPECT_FALSE(file.Rename("moved"));
    EXPECT_EQ(errno, ESTALE);
    EXPECT_EQ(Read(Path("held")), "other");
    fs::remove(Path("held"));
    fs::create_symlink(Path("target"), Path("held"));
    Make("target", "target");
    EXPECT_FALSE(file.Remove());
    EXPECT_TRUE(fs::is_symlink(Path("held")));
    EXPECT_EQ(Read(Path("target")), "target");
  }
  // A link is never opened as the file it leads to.
  EXPECT_THROW(qp::CheckedFile(folder, "held", qp::SystemFileOpener(), qp::FileMode::Read),
               qp::EFileError);
  // Moved aside, the file has a temporary name and keeps its content.
  Make("aside", "aside");
  qp::CheckedFile file(folder, "aside", qp::SystemFileOpener(), qp::FileMode::Read);
  ASSERT_TRUE(file.MoveAside());
  EXPECT_TRUE(qp::IsTemporaryName(file.Name()));
  EXPECT_FALSE(qp::EntryExists(Path("aside")));
  EXPECT_EQ(Read(Path(file.Name())), "aside");
}

// Only a name that TemporaryName() could have given is ours: the mark and
// exactly ten ASCII letters or digits. A person's file that merely holds the
// mark is never taken for a leftover (and zero-filled).
TEST(TemporaryName, OnlyTheWholePatternIsOurs) {
  for (int i = 0; i < 200; ++i) {
    const std::string name = qp::TemporaryName();
    EXPECT_TRUE(qp::IsTemporaryName(name)) << name;
  }
  EXPECT_TRUE(qp::IsTemporaryName(".quillbox-incomplete-0123456789"));
  EXPECT_TRUE(qp::IsTemporaryName(".quillbox-incomplete-aZ3bY4cX5d"));
  const std::string nearMisses[] = {
      "shopping.quillbox-incomplete-list.txt",
      ".quillbox-incomplete-abcdefghi",    // nine characters
      ".quillbox-incomplete-abcdefghijk",  // eleven
      ".quillbox-incomplete-abcd-fghij",   // a character we never draw
      ".quillbox-incomplete-abcd_fghij",
      ".quillbox-incomplete-abcdefgh\xc3\xa9",  // ten bytes, not ten of ours
      ".quillbox-incomplete-abcdefghij.txt",    // a suffix
      ".quillbox-incomplete-abcdefghij ",
      "x.quillbox-incomplete-abcdefghij",  // a prefix
      "photo.quillbox-incomplete-aB3dE5gH7j.gkg.sec",
      ".Quillbox-incomplete-abcdefghij",  // the mark in another case
      "quillbox-incomplete-abcdefghij",   // the mark without its dot
      ".quillbox-incomplete-",
      std::string(".quillbox-incomplete-abcd\0fghij", 31),
  };
  for (const auto& name : nearMisses) EXPECT_FALSE(qp::IsTemporaryName(name)) << name;
}

TEST_F(FileSystem, TheFolderHoldingAPathIsTheSystemsFolder) {
  EXPECT_TRUE(qp::Folder::Holding(Make("file")).Sync());
  EXPECT_TRUE(qp::Folder::Holding(Make("file")).Has("file"));
  const qp::Folder working = qp::Folder::Holding("relative-name");
  EXPECT_EQ(working.Path(), "");
  EXPECT_TRUE(working.Sync());
  EXPECT_THROW(qp::Folder::Holding(Path("missing-dir/file")), qp::EFileError);
}

// However an operand is written, it names its last real component: trailing
// slashes and "/." never turn a link into the folder it points to.
TEST_F(FileSystem, APathNamesItsLastRealComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"link", "link"},
      {"link/", "link"},
      {"link//", "link"},
      {"link/.", "link"},
      {"link/./", "link"},
      {"link/.//./", "link"},
      {"a/b/link/.", "a/b/link"},
      {"/", "/"},
      {"//", "/"},
      {"/.", "/"},
      {".", "."},
      {"./", "."},
      {"./.", "."},
      {"..", ".."},
      {"../", ".."},
      {"link/..", "link/.."},
      {"name.", "name."},
      {"a/.b/", "a/.b"},
  };
  for (const auto& [given, named] : cases) EXPECT_EQ(qp::NamedPath(given), named) << given;
  // The folder holding "sub/link/" is sub, not the folder the link points to.
  fs::create_directories(Path("sub"));
  fs::create_directories(Path("elsewhere"));
  fs::create_directory_symlink(Path("elsewhere"), Path("sub/link"));
  for (const char* written : {"sub/link/", "sub/link/.", "sub/link/./"}) {
    const qp::Folder holder = qp::Folder::Holding(Path(written));
    EXPECT_EQ(holder.Path(), Path("sub")) << written;
    EXPECT_TRUE(holder.Has("link")) << written;
  }
}

namespace {

// Whether another process can take a lock of `kind` on `path` right now.
enum class LockKind { Flock, Lockf };
bool OtherProcessCanLock(const std::string& path, LockKind kind) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    const bool locked = fd >= 0 && (kind == LockKind::Flock ? flock(fd, LOCK_EX | LOCK_NB) == 0
                                                            : lockf(fd, F_TLOCK, 0) == 0);
    _exit(locked ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Holds a lock of `kind` on `path` in another process for one scope.
class OtherProcessLock {
 public:
  OtherProcessLock(const std::string& path, LockKind kind) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDWR);
      const bool locked = fd >= 0 && (kind == LockKind::Flock ? flock(fd, LOCK_EX) == 0
                                                              : lockf(fd, F_LOCK, 0) == 0);
      const char ok = locked ? 1 : 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char ignored;
      close(release_[1]);
      while (read(release_[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(release_[0]);
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 1) ADD_FAILURE() << "the other process could not lock";
    close(ready[0]);
    close(ready[1]);
  }
  ~OtherProcessLock() {
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

}  // namespace

TEST_F(FileSystem, LocksOfBothKindsKeepOtherProcessesOut) {
  const auto path = Make("file");
  for (const LockKind kind : {LockKind::Flock, LockKind::Lockf}) {
    SCOPED_TRACE(kind == LockKind::Flock ? "flock" : "lockf");
    for (const auto mode : {qp::FileMode::Read, qp::FileMode::ReadWrite}) {
      qp::FileStream open(path, mode);
      EXPECT_FALSE(OtherProcessCanLock(path, kind));
    }
    EXPECT_TRUE(OtherProcessCanLock(path, kind));
    OtherProcessLock held(path, kind);
    EXPECT_THROW(qp::FileStream(path, qp::FileMode::Read), qp::EFileError);
    EXPECT_THROW(qp::FileStream(path, qp::FileMode::ReadWrite), qp::EFileError);
  }
  // Released on close: the file can be opened again.
  EXPECT_NO_THROW(qp::FileStream(path, qp::FileMode::ReadWrite));
}

TEST_F(FileSystem, IdentityChangesWithAnyWriteAndAttributesRoundTrip) {
  const auto a = Make("a"), b = Make("b");
  const auto before = qp::IdentityOf(a);
  ASSERT_TRUE(before);
  EXPECT_EQ(qp::IdentityOf(a), before);
  EXPECT_NE(qp::IdentityOf(b), before);
  { std::ofstream(a, std::ios::app) << "more"; }
  EXPECT_NE(qp::IdentityOf(a), before);

  ASSERT_EQ(chmod(a.c_str(), 0640), 0);
  const struct timespec times[2] = {{1000000000, 5}, {1234567890, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
  const auto attributes = qp::AttributesOf(a);
  ASSERT_TRUE(attributes);
  EXPECT_TRUE(attributes->regular);
  EXPECT_EQ(attributes->links, 1u);
  qp::FileStream target(b, qp::FileMode::ReadWrite);
  ASSERT_TRUE(qp::ApplyAttributes(target.Descriptor(), *attributes));
  const auto copied = qp::AttributesOf(b);
  EXPECT_EQ(copied->mode, 0640u);
  EXPECT_EQ(copied->modifySeconds, 1234567890);
  EXPECT_EQ(copied->modifyNanoseconds, 123456789);
  EXPECT_EQ(copied->accessSeconds, 1000000000);
  ASSERT_EQ(link(a.c_str(), Path("a2").c_str()), 0);
  EXPECT_EQ(qp::AttributesOf(a)->links, 2u);
  EXPECT_FALSE(qp::AttributesOf(Path(""))->regular);
}

// The first variable that names a usable folder wins; a stale or wrong one
// (a folder that is gone, a file) is passed over, down to /tmp.
TEST_F(FileSystem, TempFolderIsTheFirstVariableNamingAFolder) {
  for (const char* folder : {"a", "b", "c", "Temp\\"}) fs::create_directory(Path(folder));
  Make("file");
  struct Case {
    std::optional<std::string> temp, tmp, tmpdir;
    std::string expected;
  };
  const std::string a = Path("a"), b = Path("b"), c = Path("c"), gone = Path("gone"),
                    file = Path("file"), backslashed = Path("Temp\\");
  const Case cases[] = {
      {a, b, c, a + "/"},
      {std::nullopt, b + "/", c, b + "/"},
      {"", "", c, c + "/"},
      {std::nullopt, std::nullopt, std::nullopt, "/tmp/"},
      {"", "", "", "/tmp/"},
      {backslashed, std::nullopt, std::nullopt, backslashed},
      {gone, std::nullopt, c, c + "/"},
      {std::nullopt, file, std::nullopt, "/tmp/"},
      {std::nullopt, std::nullopt, gone + "/", "/tmp/"},
  };
  for (const auto& k : cases) {
    const auto value = [](const std::optional<std::string>& v) { return v ? v->c_str() : nullptr; };
    ScopedEnv temp("TEMP", value(k.temp)), tmp("TMP", value(k.tmp)),
        tmpdir("TMPDIR", value(k.tmpdir));
    EXPECT_EQ(qp::TempFolder(), k.expected);
  }
}

TEST(TickCounter, NeverGoesBack) {
  std::uint64_t last = qp::TickCountMs();
  EXPECT_GT(last, 0u);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t now = qp::TickCountMs();
    EXPECT_GE(now, last);
    last = now;
  }
}
