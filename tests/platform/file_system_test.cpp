#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/temp_folder.h"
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

TEST_F(FileSystem, SizeIsSixtyFourBitsAndTruncateCutsOrExtends) {
  const auto file = Make("sparse");
  const std::uint64_t five_gib = 5ull << 30;
  ASSERT_TRUE(qp::TruncateFile(file, five_gib));
  EXPECT_EQ(qp::FileSize(file), five_gib);
  ASSERT_TRUE(qp::TruncateFile(file, 3));
  EXPECT_EQ(qp::FileSize(file), 3u);
  EXPECT_EQ(Read(file), std::string("x\0\0", 3));
  EXPECT_EQ(qp::FileSize(Path("missing")), std::nullopt);
  EXPECT_FALSE(qp::TruncateFile(Path("missing"), 0));
}

TEST_F(FileSystem, RenameNoReplaceKeepsAnExistingTarget) {
  const auto a = Make("a", "A");
  const auto b = Make("b", "B");
  EXPECT_FALSE(qp::RenameNoReplace(a, b));
  EXPECT_EQ(Read(a), "A");
  EXPECT_EQ(Read(b), "B");
  // A dangling link is an entry too, and must not be replaced either.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  EXPECT_FALSE(qp::RenameNoReplace(a, Path("dangling")));
  EXPECT_TRUE(qp::RenameNoReplace(a, Path("c")));
  EXPECT_EQ(Read(Path("c")), "A");
  EXPECT_FALSE(qp::EntryExists(a));
  EXPECT_FALSE(qp::RenameNoReplace(Path("missing"), Path("d")));

  EXPECT_TRUE(qp::RenameFile(Path("c"), b));
  EXPECT_EQ(Read(b), "A");
  EXPECT_FALSE(qp::RenameFile(Path("missing"), b));
}

TEST_F(FileSystem, DeleteRemovesALinkButNotItsTarget) {
  const auto file = Make("file");
  fs::create_symlink(file, Path("link"));
  EXPECT_TRUE(qp::DeleteFile(Path("link")));
  EXPECT_TRUE(qp::FileExists(file));
  EXPECT_TRUE(qp::DeleteFile(file));
  EXPECT_FALSE(qp::EntryExists(file));
  EXPECT_FALSE(qp::DeleteFile(file));
  fs::create_directory(Path("dir"));
  EXPECT_FALSE(qp::DeleteFile(Path("dir")));
}

TEST_F(FileSystem, SyncFolderOfFindsTheSystemsFolder) {
  EXPECT_TRUE(qp::SyncFolderOf(Make("file")));
  EXPECT_TRUE(qp::SyncFolderOf("relative-name"));
  EXPECT_FALSE(qp::SyncFolderOf(Path("missing-dir/file")));
}

TEST_F(FileSystem, InjectedWriteFailureStopsAfterTheBudget) {
  const auto path = Path("out");
  const std::vector<std::uint8_t> data(600 * 1024, 0xA5);
  qp::InjectWriteFailureAfter(300000);
  {
    qp::FileStream out(path, qp::FileMode::Create);
    EXPECT_THROW(out.Write(data.data(), data.size()), qp::EFileError);
  }
  qp::ClearInjectedWriteFailure();
  EXPECT_EQ(qp::FileSize(path), 300000u);
  qp::FileStream again(path, qp::FileMode::Create);
  again.Write(data.data(), data.size());
  again.Close();
  EXPECT_EQ(qp::FileSize(path), data.size());
}

TEST(TempFolder, FirstNonEmptyVariableWins) {
  struct Case {
    const char* temp;
    const char* tmp;
    const char* tmpdir;
    const char* expected;
  };
  const Case cases[] = {
      {"/a", "/b", "/c", "/a/"}, {nullptr, "/b/", "/c", "/b/"},
      {"", "", "/c", "/c/"},     {nullptr, nullptr, nullptr, "/tmp/"},
      {"", "", "", "/tmp/"},     {"C:\\Temp\\", nullptr, nullptr, "C:\\Temp\\"},
  };
  for (const auto& c : cases) {
    ScopedEnv temp("TEMP", c.temp), tmp("TMP", c.tmp), tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(qp::TempFolder(), c.expected);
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

TEST_F(FileSystem, CreateNewFileNeverTakesAnExistingName) {
  EXPECT_EQ(qp::CreateNewFile(Path("new")), 0);
  EXPECT_EQ(qp::FileSize(Path("new")), 0u);
  const auto existing = Make("existing", "keep");
  EXPECT_EQ(qp::CreateNewFile(existing), EEXIST);
  EXPECT_EQ(Read(existing), "keep");
  // A planted link must not lead the creation to its target.
  fs::create_symlink(Path("target"), Path("planted"));
  EXPECT_EQ(qp::CreateNewFile(Path("planted")), EEXIST);
  EXPECT_FALSE(qp::EntryExists(Path("target")));
  EXPECT_EQ(qp::CreateNewFile(Path("missing-dir/x")), ENOENT);
}

TEST_F(FileSystem, CopyFileModeCopiesPermissionBits) {
  const auto from = Make("from");
  const auto to = Make("to");
  ASSERT_EQ(chmod(from.c_str(), 0640), 0);
  ASSERT_EQ(chmod(to.c_str(), 0600), 0);
  EXPECT_TRUE(qp::CopyFileMode(from, to));
  struct stat st {};
  ASSERT_EQ(stat(to.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(qp::CopyFileMode(Path("missing"), to));
}
