// The folder walk: order, what is skipped and why, links never followed,
// folders that cannot be read, and the checks that notice a folder replaced
// by a link after the walk.
#include "containers/batch/folder_walk.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.h"

using quillbox::containers::FolderEntry;
using quillbox::containers::FolderPlan;
using namespace quillbox::containers::testing;
using Kind = FolderEntry::Kind;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The plan as lines, paths relative to the root: "F a/x 3", "D a",
// "S Skipping symbolic link link" (the reason with the root cut out).
Lines Listing(const FolderPlan& plan, const std::string& root) {
  const auto relative = [&](std::string text) {
    for (auto at = text.find(root + "/"); at != std::string::npos; at = text.find(root + "/")) {
      text.erase(at, root.size() + 1);
    }
    return text;
  };
  Lines lines;
  for (const auto& e : plan.Entries()) {
    switch (e.kind) {
      case Kind::File:
        lines.push_back("F " + relative(e.path) + " " + std::to_string(e.size));
        break;
      case Kind::Folder:
        lines.push_back("D " + (e.path == root ? std::string(".") : relative(e.path)));
        break;
      case Kind::Skipped:
        lines.push_back("S " + relative(e.reason));
        break;
    }
  }
  return lines;
}

void MakeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// A tree with every kind of entry, names that sort differently by byte and
// by locale, and links that point inside and outside.
class FolderWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir / "tree";
    fs::create_directories(root + "/a/sub");
    fs::create_directories(root + "/empty");
    WriteFile(root + "/a/x", "xxx");
    WriteFile(root + "/a/sub/deep.txt", "deep");
    WriteFile(root + "/b file", "b");
    WriteFile(root + "/-leading dash", "dash!");
    WriteFile(root + "/Z", "zz");
    WriteFile(root +
                  "/\xC3\x9Cnicode \xC3\xB1"
                  "ame",
              "unicode");
    fs::create_directories(outside.Path() + "/elsewhere");
    WriteFile(outside / "secret", "outside");
    fs::create_symlink(root + "/a/x", root + "/link-in");
    fs::create_symlink(root + "/a", root + "/link-dir");
    fs::create_symlink(outside.Path(), root + "/link-out");
    fs::create_symlink(outside / "secret", root + "/a/link-out-file");
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    MakeSocket(root + "/sock");
  }

  TempDir dir, outside;
  std::string root;
};

TEST_F(FolderWalk, ListsEverythingDepthFirstInByteOrderAndFollowsNoLink) {
  const FolderPlan plan = FolderPlan::Make(root);
  EXPECT_EQ(Listing(plan, root), (Lines{
                                     "D .",
                                     "F -leading dash 5",
                                     "F Z 2",
                                     "D a",
                                     "S Skipping symbolic link a/link-out-file",
                                     "D a/sub",
                                     "F a/sub/deep.txt 4",
                                     "F a/x 3",
                                     "F b file 1",
                                     "D empty",
                                     "S Skipping fifo: it is a named pipe",
                                     "S Skipping symbolic link link-dir",
                                     "S Skipping symbolic link link-in",
                                     "S Skipping symbolic link link-out",
                                     "S Skipping sock: it is a socket",
                                     "F \xC3\x9Cnicode \xC3\xB1"
                                     "ame 7",
                                 }));
  EXPECT_EQ(plan.FileCount(), 6u);
  EXPECT_EQ(plan.TotalBytes(), 5u + 2 + 4 + 3 + 1 + 7);
  EXPECT_EQ(plan.SkippedCount(), 6u);
  // Every entry knows its folder, and its path is that folder's and its name.
  const auto& entries = plan.Entries();
  for (std::size_t i = 1; i < entries.size(); ++i) {
    ASSERT_LT(entries[i].folder, i);
    EXPECT_EQ(entries[entries[i].folder].kind, Kind::Folder);
    EXPECT_EQ(entries[i].path, entries[entries[i].folder].path + "/" + entries[i].name);
  }
}

TEST_F(FolderWalk, ARootThatIsALinkOrMissingIsOneSkippedEntry) {
  fs::create_symlink(root, dir / "root-link");
  struct Case {
    std::string root, reason;
  };
  const Case cases[] = {
      {dir / "root-link", "Skipping symbolic link " + (dir / "root-link")},
      // However it is written: the system would follow these to the folder.
      {dir / "root-link/", "Skipping symbolic link " + (dir / "root-link")},
      {dir / "root-link/.", "Skipping symbolic link " + (dir / "root-link")},
      {dir / "root-link/./", "Skipping symbolic link " + (dir / "root-link")},
      {dir / "missing",
       "Skipping folder " + (dir / "missing") + ": it cannot be read (No such file or directory)"},
      {root + "/b file", "Skipping " + root + "/b file: it is not a folder"},
  };
  for (const auto& c : cases) {
    const FolderPlan plan = FolderPlan::Make(c.root);
    ASSERT_EQ(plan.Entries().size(), 1u) << c.root;
    EXPECT_EQ(plan.Entries()[0].kind, Kind::Skipped);
    EXPECT_EQ(plan.Entries()[0].reason, c.reason);
    EXPECT_EQ(plan.FileCount(), 0u);
  }
  // A root given with a trailing "/" gives paths without a doubled one.
  const FolderPlan plan = FolderPlan::Make(root + "/a/sub/");
  ASSERT_EQ(plan.Entries().size(), 2u);
  EXPECT_EQ(plan.Entries()[1].path, root + "/a/sub/deep.txt");
}

TEST_F(FolderWalk, AFolderThatCannotBeReadIsSkippedAndTheWalkGoesOn) {
  // "locked" can be neither listed nor entered; "blind" can be listed but
  // what it holds cannot be examined.
  fs::create_directories(root + "/locked/inner");
  WriteFile(root + "/locked/hidden", "h");
  fs::create_directories(root + "/blind");
  WriteFile(root + "/blind/seen", "s");
  chmod((root + "/locked").c_str(), 0);
  chmod((root + "/blind").c_str(), 0400);
  {
    PermissionsEnforced enforced;
    const int probe = open((root + "/locked").c_str(), O_RDONLY | O_DIRECTORY);
    if (probe >= 0) {
      close(probe);
      chmod((root + "/locked").c_str(), 0700);
      chmod((root + "/blind").c_str(), 0700);
      GTEST_SKIP() << "permissions are not enforced for this user";
    }
    const FolderPlan plan = FolderPlan::Make(root);
    const Lines listing = Listing(plan, root);
    const auto at = [&](const std::string& line) {
      return std::find(listing.begin(), listing.end(), line) - listing.begin();
    };
    const auto locked = at("S Skipping folder locked: it cannot be read (Permission denied)");
    const auto blind = at("S Skipping blind/seen: it cannot be examined (Permission denied)");
    ASSERT_LT(static_cast<std::size_t>(locked), listing.size())
        << ::testing::PrintToString(listing);
    ASSERT_LT(static_cast<std::size_t>(blind), listing.size()) << ::testing::PrintToString(listing);
    EXPECT_EQ(listing[blind - 1], "D blind");
    // The walk went on past both to the entries after them.
    EXPECT_EQ(listing.back(),
              "F \xC3\x9Cnicode \xC3\xB1"
              "ame 7");
    EXPECT_EQ(plan.FileCount(), 6u);
  }
  chmod((root + "/locked").c_str(), 0700);
  chmod((root + "/blind").c_str(), 0700);
}

const FolderEntry& Find(const FolderPlan& plan, const std::string& path) {
  for (const auto& e : plan.Entries()) {
    if (e.path == path) return e;
  }
  ADD_FAILURE() << "no entry " << path;
  return plan.Entries().front();
}

TEST_F(FolderWalk, AFolderReplacedByALinkAfterTheWalkIsNoLongerInPlace) {
  const FolderPlan plan = FolderPlan::Make(root);
  const FolderEntry& deep = Find(plan, root + "/a/sub/deep.txt");
  const FolderEntry& sub = Find(plan, root + "/a/sub");
  EXPECT_TRUE(plan.StillInPlace(deep));
  EXPECT_TRUE(plan.StillInPlace(sub));

  // "a" is moved out of the tree and a link put in its place: the same paths
  // now reach the very same files, but outside the tree.
  const std::string moved = outside.Path() + "/a-moved";
  fs::rename(root + "/a", moved);
  fs::create_symlink(moved, root + "/a");
  ASSERT_EQ(ReadFile(root + "/a/sub/deep.txt"), ToBytes("deep"));
  EXPECT_FALSE(plan.StillInPlace(deep));
  EXPECT_FALSE(plan.StillInPlace(sub));
  EXPECT_TRUE(plan.StillInPlace(Find(plan, root + "/b file")));

  // A file replaced by another of the same name is not the planned file.
  fs::rename(root + "/b file", dir / "b-moved");
  WriteFile(root + "/b file", "b");
  EXPECT_FALSE(plan.StillInPlace(Find(plan, root + "/b file")));
  // An entry of another plan is never in place in this one.
  const FolderPlan other = FolderPlan::Make(root);
  EXPECT_FALSE(plan.StillInPlace(other.Entries()[1]));
}

TEST_F(FolderWalk, RemovesOnlyEmptyFoldersItWalked) {
  const FolderPlan plan = FolderPlan::Make(root);
  EXPECT_EQ(plan.RemoveIfEmpty(Find(plan, root + "/a/sub")), ENOTEMPTY);
  EXPECT_TRUE(fs::exists(root + "/a/sub/deep.txt"));
  EXPECT_EQ(plan.RemoveIfEmpty(Find(plan, root + "/empty")), 0);
  EXPECT_FALSE(fs::exists(root + "/empty"));
  EXPECT_EQ(plan.RemoveIfEmpty(Find(plan, root + "/a/x")), ESTALE);  // not a folder

  // The emptied "sub" moves out of the tree with its folder "a", and a link
  // takes the place of "a": the path a/sub now leads to it outside.
  fs::remove(root + "/a/sub/deep.txt");
  const std::string moved = outside.Path() + "/a-moved";
  fs::rename(root + "/a", moved);
  fs::create_symlink(moved, root + "/a");
  ASSERT_TRUE(fs::is_directory(root + "/a/sub"));
  EXPECT_EQ(plan.RemoveIfEmpty(Find(plan, root + "/a/sub")), ESTALE);
  EXPECT_TRUE(fs::is_directory(moved + "/sub"));

  // The root itself goes once it is empty.
  const std::string lone = dir / "lone";
  fs::create_directories(lone);
  const FolderPlan lonePlan = FolderPlan::Make(lone);
  EXPECT_EQ(lonePlan.RemoveIfEmpty(lonePlan.Entries()[0]), 0);
  EXPECT_FALSE(fs::exists(lone));
}

TEST(FolderWalkLarge, TenThousandFilesInOrderWithTheirTotal) {
  TempDir dir;
  Lines expected{"D ."};
  std::uint64_t total = 0;
  for (int f = 0; f < 100; ++f) {
    char folder[16];
    std::snprintf(folder, sizeof folder, "d%03d", f);
    fs::create_directory(dir / folder);
    expected.push_back(std::string("D ") + folder);
    for (int i = 0; i < 100; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/f%03d", folder, i);
      const std::string content(static_cast<std::size_t>(i % 7 + 1), 'x');
      WriteFile(dir / name, content);
      expected.push_back(std::string("F ") + name + " " + std::to_string(content.size()));
      total += content.size();
    }
  }
  const FolderPlan plan = FolderPlan::Make(dir.Path());
  EXPECT_EQ(plan.FileCount(), 10000u);
  EXPECT_EQ(plan.TotalBytes(), total);
  EXPECT_EQ(Listing(plan, dir.Path()), expected);
}

}  // namespace
