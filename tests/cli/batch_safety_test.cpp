// quillbox-cli batches under pressure: a folder swapped for a link to a
// folder outside the tree while the batch runs, the temporary files of an
// interrupted run, files that cannot be worked on, a target that fills up,
// and the same ending of a batch as the window's.
#include <stdio.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "cli_fixture.h"
#include "containers/batch/batch_summary.h"
#include "containers/batch/file_batch.h"
#include "containers/session/session.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
namespace fs = std::filesystem;
using namespace quillbox::cli::testing;

namespace {

Lines NamesIn(const std::string& folder) {
  Lines names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Exchanges two names over and over (RENAME_EXCHANGE) from another thread
// while it lives, at most kLimit times, and leaves them as it found them.
class Exchanger {
 public:
  static constexpr int kLimit = 2000000;
  Exchanger(std::string a, std::string b)
      : a_(std::move(a)), b_(std::move(b)), thread_([this] { Loop(); }) {}
  ~Exchanger() {
    stop_ = true;
    thread_.join();
  }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;

 private:
  bool Exchange() const {
    return renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0;
  }
  void Loop() {
    int n = 0;
    while (!stop_ && n < kLimit && Exchange()) ++n;
    if (n % 2 == 1 && !Exchange()) ADD_FAILURE() << "could not exchange " << a_ << " back";
  }

  std::string a_, b_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// The folder t/sub is swapped back and forth with a link to victim/, a
// folder outside the tree, and the file t/a/f0.txt with a link to a file
// there, for as long as each batch runs: nothing in
// victim/ is encrypted, decrypted, overwritten or removed, and nothing is
// created there.
TEST_F(Cli, AFolderSwappedForALinkMidRunNeverLeadsOutOfTheTree) {
  // victim/ holds files and containers under the names the batch meets in
  // t/sub, so that a name resolved again through the link finds a file.
  constexpr int kFiles = 20;
  fs::create_directories(dir / "victim/inner");
  for (int i = 0; i < kFiles; ++i) {
    const std::string n = std::to_string(i);
    const auto seed = static_cast<unsigned>(i);
    WriteFile(dir / ("victim/f" + n + ".txt"), TextBytes(500 + i));
    WriteFile(dir / ("victim/f" + n + ".gkg.sec"),
              ref::Seal("correct horse", TextBytes(600 + i), RandomBytes(128, seed)));
    WriteFile(dir / ("victim/inner/g" + n + ".txt"), TextBytes(700 + i));
    WriteFile(dir / ("victim/inner/g" + n + ".gkg.sec"),
              ref::Seal("correct horse", TextBytes(800 + i), RandomBytes(128, seed + 100)));
  }
  fs::create_symlink(dir / "victim", dir / "swap");
  fs::create_symlink(dir / "victim/f0.txt", dir / "swap-f0.txt");
  fs::create_symlink(dir / "victim/f0.gkg.sec", dir / "swap-f0.gkg.sec");
  const auto victim = Snapshot(dir / "victim");

  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fs::remove_all(dir / "t");
    for (const char* folder : {"t/a", "t/sub/inner", "t/z"}) fs::create_directories(dir / folder);
    for (int i = 0; i < kFiles; ++i) {
      const std::string n = std::to_string(i) + ".txt";
      WriteFile(dir / ("t/a/f" + n), TextBytes(1000 + i));
      WriteFile(dir / ("t/sub/f" + n), TextBytes(2000 + i));
      WriteFile(dir / ("t/sub/inner/g" + n), TextBytes(3000 + i));
      WriteFile(dir / ("t/z/h" + n), TextBytes(4000 + i));
    }
    for (const Lines& args : {Lines{"-r", "encrypt", "t"}, Lines{"-r", "decrypt", "t"},
                              Lines{"--yes", "-r", "shred", "t"}}) {
      SCOPED_TRACE(args[1]);
      Result r;
      {
        Exchanger folder(dir / "t/sub", dir / "swap");
        // The file the batch takes up: a container for a decryption.
        const std::string f0 = args[1] == "decrypt" ? "f0.gkg.sec" : "f0.txt";
        Exchanger file(dir / ("t/a/" + f0), dir / ("swap-" + f0));
        r = WithPassword(args);
      }
      EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
      EXPECT_EQ(Snapshot(dir / "victim"), victim) << r.err;
      EXPECT_TRUE(fs::is_symlink(dir / "swap"));
      EXPECT_TRUE(fs::is_symlink(dir / "swap-f0.txt"));
      EXPECT_TRUE(fs::is_symlink(dir / "swap-f0.gkg.sec"));
    }
  }
}

// The temporary files of an interrupted run are never taken up as input,
// walked or named: one that no run holds is removed with a line naming it,
// one that another process holds locked stays as it is.
TEST_F(Cli, ABatchNeverTakesUpATemporaryFileAndRemovesOnlyUnheldOnes) {
  const std::string loose = ".quillbox-incomplete-Zx9Yw8Vu7T";
  // Holding a container, to tempt a decryption.
  const std::string held = ".quillbox-incomplete-aB3dE5gH7j";
  const Bytes heldBytes = ref::Seal("correct horse", TextBytes(3000), RandomBytes(128, 4));
  struct Case {
    Lines args;
    bool container;  // t holds a.gkg.sec rather than a.txt
    int status;
    Lines after;  // what t holds besides the held file
    std::string summary;
  };
  const Case cases[] = {
      {{"-r", "encrypt", "t"},
       false,
       0,
       {"a.gkg.sec"},
       "1 encrypted, 0 skipped, 0 kept unverified, 0 failed"},
      {{"-r", "decrypt", "t"},
       true,
       0,
       {"a.txt"},
       "1 decrypted, 0 skipped, 0 kept unverified, 0 failed"},
      {{"--yes", "-r", "shred", "t"},
       false,
       0,
       {},
       "1 deleted, 0 skipped, 0 kept unverified, 0 failed"},
      {{"encrypt", "t/a.txt", "t/" + loose, "t/" + held},
       false,
       1,
       {"a.gkg.sec"},
       "1 encrypted, 2 skipped, 0 kept unverified, 0 failed"},
      {{"decrypt", "t/a.gkg.sec", "t/" + loose, "t/" + held},
       true,
       1,
       {"a.txt"},
       "1 decrypted, 2 skipped, 0 kept unverified, 0 failed"},
      {{"--yes", "shred", "t/a.txt", "t/" + loose, "t/" + held},
       false,
       1,
       {},
       "1 deleted, 2 skipped, 0 kept unverified, 0 failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() > 3 ? 0 : 1] + " " + c.args[c.args.size() - 1]);
    fs::remove_all(dir / "t");
    fs::create_directories(dir / "t");
    if (c.container) {
      WriteFile(dir / "t/a.gkg.sec",
                ref::Seal("correct horse", TextBytes(2000), RandomBytes(128, 5)));
    } else {
      WriteFile(dir / "t/a.txt", TextBytes(2000));
    }
    WriteFile(dir / ("t/" + loose), TextBytes(1500));
    WriteFile(dir / ("t/" + held), heldBytes);
    Result r;
    {
      LockHolder holder(dir / ("t/" + held));
      r = WithPassword(c.args);
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    const Lines log = r.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Removed t/" + loose + ", left over from an interrupted run"),
              1)
        << r.err;
    EXPECT_EQ(log.back(), c.summary) << r.err;
    for (const auto& line : log) {
      if (line.find(held) == std::string::npos) continue;
      EXPECT_EQ(line, "Skipping t/" + held + ": it is a temporary file of an interrupted run");
    }
    Lines expected = c.after;
    expected.push_back(held);
    EXPECT_EQ(NamesIn(dir / "t"), Sorted(expected)) << r.err;
    EXPECT_EQ(ReadFile(dir / ("t/" + held)), heldBytes);
  }
}

// Only a name that is exactly ours (the mark and ten letters or digits) is a
// leftover. A person's file that merely holds the mark survives every command
// that tidies its folder, byte for byte, and is taken up as any other file.
TEST_F(Cli, ANameThatOnlyHoldsTheMarkIsNeverTakenForALeftover) {
  const std::string ours = ".quillbox-incomplete-Q1w2E3r4T5";
  const Lines nearMisses = {
      "shopping.quillbox-incomplete-list.txt", ".quillbox-incomplete-abcdefghi",
      ".quillbox-incomplete-abcdefghijk",      ".quillbox-incomplete-abcd-fghij",
      ".quillbox-incomplete-abcdefgh\xc3\xa9", ".quillbox-incomplete-abcdefghij.txt",
      "x.quillbox-incomplete-abcdefghij",      "photo.quillbox-incomplete-aB3dE5gH7j.gkg.sec",
      ".Quillbox-incomplete-abcdefghij",
  };
  const std::vector<Lines> commands = {
      {"decrypt", "t/missing.sec"},
      {"encrypt", "t/a.txt"},
      {"--yes", "shred", "t/a.txt"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[args.size() - 2]);
    fs::remove_all(dir / "t");
    fs::create_directories(dir / "t");
    WriteFile(dir / "t/a.txt", TextBytes(500));
    WriteFile(dir / ("t/" + ours), TextBytes(700));
    for (std::size_t i = 0; i < nearMisses.size(); ++i) {
      WriteFile(dir / ("t/" + nearMisses[i]), TextBytes(300 + i));
    }
    const Result r = WithPassword(args);
    const Lines log = r.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Removed t/" + ours + ", left over from an interrupted run"),
              1)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / ("t/" + ours)));
    for (std::size_t i = 0; i < nearMisses.size(); ++i) {
      EXPECT_EQ(ReadFile(dir / ("t/" + nearMisses[i])), TextBytes(300 + i)) << nearMisses[i];
    }
  }
  // Named as input, such a file is the person's file like any other.
  const Result r = WithPassword({"encrypt", "t/" + nearMisses[0]});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "t/shopping.quillbox-incomplete-list.gkg.sec")) << r.err;
}

// A locked file, a file the user cannot read and a name whose container
// name would pass 255 bytes are each one file's problem: counted, and the
// files after them are done; the batch ends with status 1.
TEST_F(Cli, OneProblemFileNeverEndsTheBatch) {
  const std::string longName = std::string(251, 'n') + ".txt";  // 255 bytes
  struct Case {
    Lines args;
    Lines untouched;  // the problem files, as they were
    Lines after;      // what the folder holds besides them
    std::string summary;
  };
  const Case cases[] = {
      {{"encrypt", "a.txt", "locked.txt", "unreadable.txt", longName, "z.txt"},
       {"locked.txt", "unreadable.txt", longName},
       {"a.gkg.sec", "z.gkg.sec"},
       "2 encrypted, 1 skipped, 0 kept unverified, 2 failed"},
      {{"--yes", "shred", "a.txt", "locked.txt", "unreadable.txt", longName, "z.txt"},
       {"locked.txt", "unreadable.txt"},
       {},
       "3 deleted, 0 skipped, 0 kept unverified, 2 failed"},
      {{"decrypt", "a.gkg.sec", "locked.gkg.sec", "unreadable.gkg.sec", "z.gkg.sec"},
       {"locked.gkg.sec", "unreadable.gkg.sec"},
       {"a.txt", "z.txt"},
       "2 decrypted, 0 skipped, 0 kept unverified, 2 failed"},
  };
  enforcePermissions = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] == "--yes" ? c.args[1] : c.args[0]);
    std::map<std::string, Bytes> files;
    const bool decrypt = c.args[0] == "decrypt";
    for (std::size_t i = 1; i < c.args.size(); ++i) {
      if (c.args[i] == "shred") continue;
      const Bytes plain = TextBytes(1000 + i);
      files[c.args[i]] =
          decrypt ? ref::Seal("correct horse", plain, RandomBytes(128, static_cast<unsigned>(i)))
                  : plain;
    }
    for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes);
    const std::string unreadable = decrypt ? "unreadable.gkg.sec" : "unreadable.txt";
    ASSERT_EQ(chmod((dir / unreadable).c_str(), 0), 0);
    Result r;
    {
      LockHolder holder(dir / (decrypt ? "locked.gkg.sec" : "locked.txt"));
      r = WithPassword(c.args);
    }
    if (r.status == 126) GTEST_SKIP() << "root cannot give up its file permission capabilities";
    chmod((dir / unreadable).c_str(), 0600);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.Log().back(), c.summary) << r.err;
    for (const auto& name : c.untouched) EXPECT_EQ(ReadFile(dir / name), files[name]) << name;
    Lines expected = c.after;
    expected.insert(expected.end(), c.untouched.begin(), c.untouched.end());
    expected.push_back("pw");
    EXPECT_EQ(NamesIn(dir.Path()), Sorted(expected)) << r.err;
    for (const auto& name : NamesIn(dir.Path())) {
      if (name != "pw") fs::remove(dir / name);
    }
  }
}

namespace {

// A small tmpfs over a fresh folder, unmounted after; only root can mount one.
class CliOnSmallTmpfs : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    fs::create_directories(dir / "mnt");
    if (mount("tmpfs", (dir / "mnt").c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2((dir / "mnt").c_str(), MNT_DETACH);
  }
  bool mounted_ = false;
};

}  // namespace

// A full target ends the batch with status 2: the file in hand is counted
// failed and kept whole, the files after it are not reached, and nothing
// temporary is left. The batch through the library, as the window runs it,
// ends with the same lines before its error.
TEST_F(CliOnSmallTmpfs, AFullTargetEndsTheBatchAndCountsTheFileInHand) {
  struct Case {
    qc::BatchKind kind;
    Lines names;  // the middle one is 3 MiB, which the tmpfs holds only once
    Lines after;
    std::string summary;
  };
  const Case cases[] = {
      {qc::BatchKind::Encrypt,
       {"a.txt", "big.bin", "z.txt"},
       {"a.gkg.sec", "big.bin", "z.txt"},
       "1 encrypted, 0 skipped, 0 kept unverified, 1 failed"},
      {qc::BatchKind::Decrypt,
       {"a.gkg.sec", "big.gkg.sec", "z.gkg.sec"},
       {"a.txt", "big.gkg.sec", "z.gkg.sec"},
       "1 decrypted, 0 skipped, 0 kept unverified, 1 failed"},
  };
  for (const auto& c : cases) {
    const bool decrypt = c.kind == qc::BatchKind::Decrypt;
    SCOPED_TRACE(decrypt ? "decrypt" : "encrypt");
    const auto make = [&](const Bytes& plain) {
      return decrypt ? ref::Seal("correct horse", plain, RandomBytes(128, 9)) : plain;
    };
    const std::string mnt = dir / "mnt";
    Lines paths;
    for (const auto& name : c.names) paths.push_back(mnt + "/" + name);
    const std::map<std::string, Bytes> files{{paths[0], make(TextBytes(1000))},
                                             {paths[1], make(TextBytes(3 << 20))},
                                             {paths[2], make(TextBytes(1200))}};
    const auto makeFiles = [&] {
      for (const auto& name : NamesIn(mnt)) fs::remove(mnt + "/" + name);
      for (const auto& [path, bytes] : files) WriteFile(path, bytes);
    };

    makeFiles();
    Lines args = paths;
    args.insert(args.begin(), decrypt ? "decrypt" : "encrypt");
    const Result r = WithPassword(args);
    EXPECT_EQ(r.status, 2) << r.err;
    Lines log = r.Log();
    ASSERT_GE(log.size(), 2u) << r.err;
    EXPECT_TRUE(log.back().starts_with("UNSTAMPED quillbox-cli: ")) << log.back();
    log.pop_back();
    EXPECT_EQ(log.back(), c.summary) << r.err;
    EXPECT_EQ(NamesIn(mnt), c.after) << r.err;
    EXPECT_EQ(ReadFile(paths[1]), files.at(paths[1]));
    EXPECT_EQ(ReadFile(paths[2]), files.at(paths[2]));

    makeFiles();
    RecordingHost host;
    qc::Session session{host};
    qc::BatchSummary summary(decrypt ? "decrypted" : "encrypted");
    qc::FileBatch batch(paths, c.kind, host, false);
    EXPECT_THROW(batch.Run(
                     summary,
                     [&](const quillbox::platform::Folder& folder, const std::string& name,
                         qc::DeviceGroup& group) {
                       return decrypt ? session.DecryptFile(folder, name, group)
                                      : session.EncryptFile(folder, name, group);
                     },
                     nullptr),
                 std::exception);
    EXPECT_EQ(host.log, log);
    EXPECT_EQ(NamesIn(mnt), c.after);
  }
}

// The end of a batch (the counts, "N files deleted", the folders it emptied,
// the summary) is the same whichever program runs it: the batch through the
// library with a recording host, as the window runs it, logs exactly what the
// command line prints for the same tree.
TEST_F(Cli, TheLibraryBatchAndTheCommandLineEndTheSameWay) {
  const std::string t = dir / "t";
  const auto makeTree = [&] {
    fs::remove_all(t);
    fs::create_directories(t + "/s/emptied");
    WriteFile(t + "/a.txt", TextBytes(1000));
    WriteFile(t + "/done.gkg.sec", ref::Seal("correct horse", TextBytes(900), RandomBytes(128, 6)));
    WriteFile(t + "/s/b.txt", TextBytes(1100));
    WriteFile(t + "/s/locked.txt", TextBytes(1200));
    WriteFile(t + "/s/emptied/c.txt", TextBytes(1300));
    fs::create_symlink("a.txt", t + "/link");
  };
  struct Case {
    qc::BatchKind kind;
    Lines args;
    const char* verb;
  };
  const Case cases[] = {
      {qc::BatchKind::Encrypt, {"-r", "encrypt", t}, "encrypted"},
      {qc::BatchKind::Delete, {"--yes", "-r", "shred", t}, "deleted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    makeTree();
    Result r;
    {
      LockHolder holder(t + "/s/locked.txt");
      r = WithPassword(c.args);
    }
    EXPECT_EQ(r.status, 1) << r.err;

    makeTree();
    RecordingHost host;
    qc::Session session{host};
    qc::BatchSummary summary(c.verb);
    qc::FileBatch batch({t}, c.kind, host, true);
    {
      LockHolder holder(t + "/s/locked.txt");
      batch.Run(
          summary,
          [&](const quillbox::platform::Folder& folder, const std::string& name,
              qc::DeviceGroup& group) {
            return c.kind == qc::BatchKind::Encrypt ? session.EncryptFile(folder, name, group)
                                                    : session.SecureDeleteFile(folder, name, group);
          },
          nullptr);
    }
    EXPECT_EQ(host.log, r.Log());
    EXPECT_NE(host.log.back().find(" 1 failed"), std::string::npos) << host.log.back();
  }
}

// A process allowed few open files still finishes a folder batch: the groups
// in hand shrink to fit the limit instead of running out of descriptors,
// which would end the batch as a failure of where its outputs go.
TEST_F(Cli, FewOpenFilesAllowedStillFinishTheBatch) {
  const std::string t = dir / "t";
  fs::create_directories(t);
  std::map<std::string, Bytes> files;
  for (int i = 0; i < 100; ++i) files[t + "/f" + std::to_string(i) + ".txt"] = TextBytes(100 + i);
  for (const auto& [name, bytes] : files) WriteFile(name, bytes);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const Result encrypted = WithPassword({"-r", "encrypt", t});
  const Result decrypted = WithPassword({"-r", "decrypt", t});
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(encrypted.Log().back(), "100 encrypted, 0 skipped, 0 kept unverified, 0 failed");
  EXPECT_EQ(decrypted.status, 0) << decrypted.err;
  for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFile(name), bytes) << name;
}

// A folder batch works in groups of files; across several groups, a file
// large enough to go alone and a file named twice, every file is encrypted
// exactly once and comes back whole.
TEST_F(Cli, FilesWorkedOnInGroupsComeBackWholeAndOnce) {
  const std::string t = dir / "t";
  fs::create_directories(t + "/sub");
  std::map<std::string, Bytes> files;
  for (int i = 0; i < 150; ++i) {
    const std::string name =
        (i % 10 == 0 ? t + "/sub/f" : t + "/f") + std::to_string(i) + (i % 2 ? ".txt" : ".bin");
    files[name] = i % 2 ? TextBytes(1 + i * 97) : RandomBytes(1 + i * 89, i);
  }
  files[t + "/large.bin"] = RandomBytes(9 << 20, 1000);
  for (const auto& [name, bytes] : files) WriteFile(name, bytes);

  const Result encrypted = WithPassword({"-r", "encrypt", t, t + "/f1.txt"});
  EXPECT_EQ(encrypted.status, 1) << encrypted.err;  // the second f1.txt is no file any more
  EXPECT_EQ(encrypted.Log().back(), "151 encrypted, 1 skipped, 0 kept unverified, 0 failed");
  std::size_t containers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(t)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_TRUE(entry.path().string().ends_with(".sec")) << entry.path();
    ++containers;
  }
  EXPECT_EQ(containers, files.size());

  const Result decrypted = WithPassword({"--keep-random-output", "-r", "decrypt", t});
  EXPECT_NE(decrypted.status, 2) << decrypted.err;
  for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFile(name), bytes) << name;
}
