// Power cuts in the middle of each operation that changes a person's files.
//
// A kill leaves the page cache in place; a power cut does not: the file
// system comes back as its log last committed it, and a step the program
// took for done (a rename, a link) may be missing while a later one (an
// overwrite in place) reached the device. Each operation runs on a small
// file system in a loop file (ext4, and xfs where mkfs.xfs is installed);
// the shim cuts it off (FS_IOC_SHUTDOWN without flushing its log) just after
// each call that makes something durable, and just before calls drawn at
// random, and kills the program. After each cut the file system is mounted
// again (its log replayed) and judged: every original is whole under its
// own name or in a container that decrypts to it, and no real name holds
// anything else; temporaries are allowed (the next run removes them).
//
// Each cut starts from a copy of one populated image; the seeds are fixed,
// and a failure names the file system, the operation and the cut. It needs
// root and loop devices, and says so in one line and skips without them.
// QUILLBOX_SLOW_TESTS=1 makes four times as many random cuts.
#include <sys/ioctl.h>

#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "crash_harness.h"

#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, std::uint32_t)
#endif
#ifndef FS_SHUTDOWN_FLAGS_NOLOGFLUSH
#define FS_SHUTDOWN_FLAGS_NOLOGFLUSH 0x2
#endif

namespace {

using namespace quillbox::crash_points;
// Paths in the work folder and what each holds.
using Contents = std::map<std::string, std::string>;

enum class FileSystem { Ext4, Xfs };
enum class Op { Encrypt, HiddenNames, Decrypt, Shred, Seal, Leftovers };

const char* Name(FileSystem system) {
  return system == FileSystem::Ext4 ? "ext4" : "xfs";
}
const char* Name(Op op) {
  switch (op) {
    case Op::Encrypt:
      return "encrypt";
    case Op::HiddenNames:
      return "encrypt_hidden_names";
    case Op::Decrypt:
      return "decrypt";
    case Op::Shred:
      return "shred";
    case Op::Seal:
      return "seal";
    case Op::Leftovers:
      return "leftovers";
  }
  return "";
}

const char* const kOldDocument = "Minutes of the board, first draft.\nNothing decided yet.\n";
const char* const kNewDocument =
    "Minutes of the board, as agreed.\nThe harbour ledger is closed; the quarterly report "
    "goes out on Friday.\n";

std::string Noise(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

std::string Text(std::mt19937& random, std::size_t size) {
  static const char* const words[] = {"harbour", "ledger", "invoice", "tide",       "north",
                                      "and",     "the",    "report",  "K\xC3\xB6ln"};
  std::string text;
  while (text.size() < size) {
    text += words[random() % (sizeof words / sizeof *words)];
    text += random() % 9 == 0 ? ".\n" : " ";
  }
  text.resize(size);
  return text;
}

// A dozen files of a few bytes to 64 KiB, text and random, one in a
// subfolder, and one of 2 MiB whose overwrite goes to the device in several
// steps; all under batch/.
const Contents& Originals() {
  static const Contents files = [] {
    std::mt19937 random(25);
    Contents made;
    const std::size_t sizes[] = {5, 40, 300, 1000, 4096, 9000, 20000, 65536, 700, 12000};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      const bool text = i % 2 == 0;
      const std::string folder = i == 3 ? "batch/sub/" : "batch/";
      made[folder + "f" + std::to_string(i) + (text ? ".txt" : ".bin")] =
          text ? Text(random, sizes[i]) : Noise(random, sizes[i]);
    }
    made["batch/archive.bin"] = Noise(random, 2 << 20);
    return made;
  }();
  return files;
}

bool IsDurabilityCall(const std::string& line) {
  std::istringstream in(line);
  std::string number, call;
  in >> number >> call;
  return call == "fsync" || call == "fdatasync" || call == "syncfs" || call == "sync";
}

// Runs a shell command line; true when it succeeded. Its output is kept
// out of the test's unless it fails.
bool Shell(const std::string& command, std::string* output = nullptr) {
  std::string captured;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) captured += buffer;
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = captured;
  return status == 0;
}

// Why this machine cannot run the test, or empty.
std::string Unavailable(FileSystem system) {
  if (::geteuid() != 0) return "needs root to mount loop files";
  if (!fs::exists("/dev/loop-control")) return "needs loop devices (/dev/loop-control)";
  const char* mkfs = system == FileSystem::Ext4 ? "mkfs.ext4" : "mkfs.xfs";
  if (!Shell(std::string("command -v ") + mkfs)) return std::string("needs ") + mkfs;
  return "";
}

// One cut: just after the Kth durable call, or just before the Nth call.
struct Cut {
  bool afterSync = false;
  long at = 0;
  std::string Describe() const {
    return (afterSync ? "just after durable call " : "just before call ") + std::to_string(at);
  }
};

class PowerCut : public ::testing::TestWithParam<std::tuple<FileSystem, Op>> {
 protected:
  void SetUp() override {
    const std::string why = Unavailable(System());
    if (!why.empty()) GTEST_SKIP() << "Power-cut test skipped: it " << why << ".";
    char tmpl[] = "/tmp/quillbox-power-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* sub : {"mnt", "scratch", "scratch-tmp"}) fs::create_directory(root_ / sub);
    WriteText(root_ / "pw", "correct horse battery staple\n");
  }
  void TearDown() override {
    if (root_.empty()) return;
    if (mounted_) Shell("umount " + Mount().string());
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  FileSystem System() const { return std::get<0>(GetParam()); }
  Op Operation() const { return std::get<1>(GetParam()); }
  fs::path Mount() const { return root_ / "mnt"; }
  fs::path Work() const { return Mount() / "work"; }

  RunResult Cli(const fs::path& folder, const fs::path& tmp, Lines args,
                const Shim* shim = nullptr) const {
    args.insert(args.begin(), {"--password-file", (root_ / "pw").string()});
    return RunCli(folder, tmp, args, shim);
  }
  RunResult InWork(const Lines& args, const Shim* shim = nullptr) const {
    return Cli(Work(), Mount() / "tmp", args, shim);
  }

  Lines Command() const {
    switch (Operation()) {
      case Op::Encrypt:
      case Op::Leftovers:
        return {"-r", "encrypt", "batch"};
      case Op::HiddenNames:
        return {"--hide-names", "-r", "encrypt", "batch"};
      case Op::Decrypt:
        return {"-r", "--keep-random-output", "decrypt", "batch"};
      case Op::Shred:
        return {"--yes", "-r", "shred", "batch"};
      case Op::Seal:
        return {"--yes", "seal", "-o", "diary.sec", "new.txt"};
    }
    return {};
  }

  void MountImage(const fs::path& image) {
    std::string output;
    ASSERT_TRUE(Shell("mount -o loop " + image.string() + " " + Mount().string(), &output))
        << output;
    mounted_ = true;
  }
  void Unmount() {
    std::string output;
    mounted_ = false;
    ASSERT_TRUE(Shell("umount " + Mount().string(), &output)) << output;
  }
  // A copy of `image` that keeps its holes, under a name no loop device
  // still holds.
  fs::path CopyOf(const fs::path& image) {
    const fs::path copy = root_ / ("cut-" + std::to_string(++copies_) + ".img");
    EXPECT_TRUE(Shell("cp --sparse=always " + image.string() + " " + copy.string()));
    return copy;
  }

  // An empty file system, then the image every cut of this operation starts
  // from: the originals, or what the operation starts from.
  void MakeImage() {
    const fs::path fresh = root_ / "fresh.img";
    const bool ext4 = System() == FileSystem::Ext4;
    std::string output;
    ASSERT_TRUE(Shell("truncate -s " + std::string(ext4 ? "64M " : "320M ") + fresh.string() +
                          (ext4 ? " && mkfs.ext4 -q -F " : " && mkfs.xfs -q -f ") + fresh.string(),
                      &output))
        << output;
    // Root in a container may still be refused mounts.
    if (!Shell("mount -o loop " + fresh.string() + " " + Mount().string(), &output))
      GTEST_SKIP() << "Power-cut test skipped: a loop file cannot be mounted here: "
                   << output.substr(0, output.find('\n'));
    mounted_ = true;
    fs::create_directory(Mount() / "tmp");
    fs::create_directory(Work());
    if (Operation() == Op::Seal) {
      WriteText(Work() / "old.txt", kOldDocument);
      const RunResult made = InWork({"seal", "-o", "diary.sec", "old.txt"});
      ASSERT_EQ(made.status, 0) << made.err;
      fs::remove(Work() / "old.txt");
      WriteText(Work() / "new.txt", kNewDocument);
    } else {
      for (const auto& [path, bytes] : Originals()) {
        fs::create_directories((Work() / path).parent_path());
        WriteText(Work() / path, bytes);
      }
    }
    if (Operation() == Op::Decrypt) {
      const RunResult made = InWork({"-r", "encrypt", "batch"});
      ASSERT_EQ(made.status, 0) << made.err;
    }
    ASSERT_NO_FATAL_FAILURE(Unmount());
    image_ = fresh;
  }

  // The clean-up of leftovers starts from what an encryption killed just
  // after it moved plain files aside leaves, in the same mount: the moves
  // are in the page cache and may not be on the device.
  void Interrupt() {
    if (Operation() != Op::Leftovers) return;
    Shim shim{"", "QB_SHIM_KILL_AT", std::to_string(leftoverKill_), "", ""};
    const RunResult run = InWork(Command(), &shim);
    ASSERT_EQ(run.signal, SIGKILL) << run.err;
  }

  // The first call after the run of renames that moved plain files aside, in
  // the log of an encryption.
  static long AfterMovesAside(const std::string& log) {
    std::istringstream in(log);
    std::string line;
    bool moving = false;
    while (std::getline(in, line)) {
      const long number = std::strtol(line.c_str(), nullptr, 10);
      const auto arrow = line.find(" -> ");
      const bool aside = line.find(" renameat") != std::string::npos && arrow != line.npos &&
                         !IsTemporary(line.substr(0, arrow)) && IsTemporary(line.substr(arrow));
      if (aside) moving = true;
      if (moving && !aside) return number;
    }
    return 0;
  }

  // What is wrong in the work folder after a cut: a real name holding
  // anything but an original whole (or, but for secure deletion, a complete
  // output that gives one back), an original held nowhere. `temporaries`
  // counts what a later run removes.
  Lines Damage(std::size_t* temporaries) {
    if (Operation() == Op::Seal) return DocumentDamage(temporaries);
    Lines problems, containers;
    std::set<std::string> held;
    for (const auto& path : Files(Work())) {
      if (IsTemporary(BaseName(path))) {
        ++*temporaries;
        continue;
      }
      const std::string bytes = ReadText(Work() / path);
      const auto original = Originals().find(path);
      if (original != Originals().end()) {
        if (bytes == original->second) {
          held.insert(path);
        } else {
          problems.push_back("other bytes under a real name: " + path + " (" +
                             std::to_string(bytes.size()) + " bytes)");
        }
      } else if (Operation() == Op::Shred) {
        problems.push_back("stray file: " + path);
      } else {
        containers.push_back(path);
      }
    }
    // Every other file must be a complete container. Each is copied alone
    // into a folder of its own, and one run decrypts them all.
    const fs::path scratch = root_ / "scratch", scratchTmp = root_ / "scratch-tmp";
    for (const auto& folder : {scratch, scratchTmp}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    for (std::size_t k = 0; k < containers.size(); ++k) {
      fs::create_directory(scratch / std::to_string(k));
      fs::copy_file(Work() / containers[k], scratch / std::to_string(k) / BaseName(containers[k]));
    }
    const RunResult run = containers.empty() ? RunResult{}
                                             : Cli(scratch, scratchTmp,
                                                   {"-r", "--keep-random-output", "decrypt", "."});
    for (std::size_t k = 0; k < containers.size(); ++k) {
      const fs::path folder = fs::path(containers[k]).parent_path();
      bool whole = false;
      for (const auto& name : Entries(scratch / std::to_string(k))) {
        if (name == BaseName(containers[k])) continue;
        const std::string path = (folder / name).string();
        const auto original = Originals().find(path);
        if (original != Originals().end() &&
            ReadText(scratch / std::to_string(k) / name) == original->second) {
          held.insert(path);
          whole = true;
        }
      }
      if (!whole)
        problems.push_back("not a complete container: " + containers[k] + " (" +
                           std::to_string(fs::file_size(Work() / containers[k])) +
                           " bytes; decrypting it: " + run.Status() + ")");
    }
    if (Operation() != Op::Shred)
      for (const auto& entry : Originals())
        if (!held.contains(entry.first)) problems.push_back("lost: " + entry.first);
    return problems;
  }

  // The document opens to its old text or its new one, and the text sealed
  // is whole.
  Lines DocumentDamage(std::size_t* temporaries) {
    Lines problems;
    for (const auto& name : Entries(Work())) {
      if (IsTemporary(name)) {
        ++*temporaries;
      } else if (name != "diary.sec" && name != "new.txt") {
        problems.push_back("stray file: " + name);
      }
    }
    if (ReadText(Work() / "new.txt") != kNewDocument) problems.push_back("new.txt damaged");
    const fs::path scratch = root_ / "scratch", scratchTmp = root_ / "scratch-tmp";
    for (const auto& folder : {scratch, scratchTmp}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    if (!fs::exists(Work() / "diary.sec")) {
      problems.push_back("lost: diary.sec");
      return problems;
    }
    fs::copy_file(Work() / "diary.sec", scratch / "diary.sec");
    const RunResult run = Cli(scratch, scratchTmp, {"open", "-o", "text.txt", "diary.sec"});
    const std::string text = ReadText(scratch / "text.txt");
    if (text != kOldDocument && text != kNewDocument)
      problems.push_back("diary.sec opens to neither text (" + run.Status() + ", " +
                         std::to_string(text.size()) + " bytes)");
    return problems;
  }

  fs::path root_;
  fs::path image_;
  bool mounted_ = false;
  int copies_ = 0;
  long leftoverKill_ = 0;
};

TEST_P(PowerCut, EveryCutLeavesEachFileWholeOrInAContainerThatGivesItBack) {
  const std::string label = std::string(Name(System())) + " " + Name(Operation());
  ASSERT_NO_FATAL_FAILURE(MakeImage());
  if (IsSkipped()) return;

  // The cut-off itself works here: after it, nothing is written.
  {
    const fs::path probe = CopyOf(image_);
    ASSERT_NO_FATAL_FAILURE(MountImage(probe));
    const int fd = ::open(Mount().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::uint32_t flags = FS_SHUTDOWN_FLAGS_NOLOGFLUSH;
    const int result = ::ioctl(fd, FS_IOC_SHUTDOWN, &flags);
    ::close(fd);
    ASSERT_EQ(result, 0) << "FS_IOC_SHUTDOWN: " << std::strerror(errno);
    std::ofstream out(Mount() / "work" / "after");
    ASSERT_FALSE(out.good()) << "the file system still takes files after it was cut off";
    out.close();
    ASSERT_NO_FATAL_FAILURE(Unmount());
    fs::remove(probe);
  }

  // A run without a cut, logged: how many calls it makes and how many of them
  // make something durable.
  long calls = 0, durable = 0;
  {
    if (Operation() == Op::Leftovers) {
      const fs::path copy = CopyOf(image_);
      ASSERT_NO_FATAL_FAILURE(MountImage(copy));
      const std::string log = (root_ / "encrypt.log").string();
      Shim logged{log, "", "", "", ""};
      const RunResult run = InWork(Command(), &logged);
      if (QUILLBOX_SANITIZED && !fs::exists(log))
        GTEST_SKIP() << "the shim cannot be preloaded into the sanitizer build: " << run.err;
      ASSERT_EQ(run.status, 0) << run.err;
      leftoverKill_ = AfterMovesAside(ReadText(log));
      ASSERT_GT(leftoverKill_, 0) << "no plain file was moved aside";
      ASSERT_NO_FATAL_FAILURE(Unmount());
      fs::remove(copy);
    }
    const fs::path copy = CopyOf(image_);
    ASSERT_NO_FATAL_FAILURE(MountImage(copy));
    ASSERT_NO_FATAL_FAILURE(Interrupt());
    const std::string log = (root_ / "run.log").string();
    Shim logged{log, "", "", "", ""};
    const RunResult run = InWork(Command(), &logged);
    if (!fs::exists(logged.log)) {
      if (QUILLBOX_SANITIZED)
        GTEST_SKIP() << "the shim cannot be preloaded into the sanitizer build: " << run.err;
      FAIL() << "the shim did not load into quillbox-cli: " << run.Status() << " " << run.err;
    }
    // A decryption ends 3 when it kept containers it could not verify (the
    // random files).
    ASSERT_TRUE(run.status == 0 || (Operation() == Op::Decrypt && run.status == 3)) << run.err;
    std::istringstream lines(ReadText(log));
    for (std::string line; std::getline(lines, line);) {
      ++calls;
      durable += IsDurabilityCall(line);
    }
    std::size_t temporaries = 0;
    ASSERT_NO_FATAL_FAILURE(Unmount());
    ASSERT_NO_FATAL_FAILURE(MountImage(copy));
    EXPECT_EQ(Damage(&temporaries), Lines{}) << label << ": a run without a cut";
    ASSERT_NO_FATAL_FAILURE(Unmount());
    fs::remove(copy);
  }
  ASSERT_GT(durable, 0);

  // Just after each durable call, then before calls drawn at random: at
  // least 8 of those, and 24 cuts in all (four times as many when slow).
  const long scale = SlowTests() ? 4 : 1;
  const long wanted = std::max(24 * scale, durable + 8 * scale);
  std::vector<Cut> cuts;
  for (long k = 1; k <= durable; ++k) cuts.push_back({true, k});
  const unsigned seed =
      2500 + 10 * static_cast<unsigned>(Operation()) + static_cast<unsigned>(System());
  std::mt19937 random(seed);
  while (static_cast<long>(cuts.size()) < wanted)
    cuts.push_back({false, std::uniform_int_distribution<long>(1, calls)(random)});

  int damaged = 0;
  for (const Cut& cut : cuts) {
    const fs::path copy = CopyOf(image_);
    ASSERT_NO_FATAL_FAILURE(MountImage(copy));
    ASSERT_NO_FATAL_FAILURE(Interrupt());
    Shim shim{"", cut.afterSync ? "QB_SHIM_SHUTDOWN_AFTER_SYNC" : "QB_SHIM_SHUTDOWN_AT",
              std::to_string(cut.at), "QB_SHIM_SHUTDOWN_PATH", Mount().string()};
    const RunResult run = InWork(Command(), &shim);
    ASSERT_NO_FATAL_FAILURE(Unmount());
    // Mounting again replays the file system's log, as after a power cut.
    ASSERT_NO_FATAL_FAILURE(MountImage(copy));
    std::size_t temporaries = 0;
    const Lines problems = Damage(&temporaries);
    ASSERT_NO_FATAL_FAILURE(Unmount());
    fs::remove(copy);
    damaged += !problems.empty();
    std::printf("[ cut    ] %s, %s: %s, %zu temporaries, %s\n", label.c_str(),
                cut.Describe().c_str(), run.Status().c_str(), temporaries,
                problems.empty() ? "whole" : "DAMAGED");
    EXPECT_EQ(problems, Lines{}) << label << ", seed " << seed << ", cut " << cut.Describe();
  }
  std::printf(
      "[ cut    ] %s: %zu cuts (one after each of its %ld durable calls, the rest among"
      " its %ld calls), %d left damage\n",
      label.c_str(), cuts.size(), durable, calls, damaged);
  RecordProperty("cuts", static_cast<int>(cuts.size()));
  RecordProperty("damaged", damaged);
}

// The other way a move aside may not reach the device: its folder's sync
// fails. Then nothing is overwritten and the file keeps its name, whole.
// (Any folder works here: the shim fails the sync.)
TEST(FolderNotSynced, AfterTheMoveAsideTheFileIsKeptWholeUnderItsName) {
  struct Case {
    Lines command;
    const char* said;
  };
  const Case cases[] = {
      {{"encrypt", "notes.txt"}, "notes.txt was not overwritten: the folder"},
      {{"--yes", "shred", "notes.txt"}, "notes.txt could not be deleted: the folder"},
  };
  for (const Case& c : cases) {
    char tmpl[] = "/tmp/quillbox-unsynced-XXXXXX";
    const fs::path root = mkdtemp(tmpl);
    fs::create_directory(root / "tmp");
    fs::create_directory(root / "work");
    WriteText(root / "pw", "correct horse battery staple\n");
    const std::string text(5000, 'n');
    Lines args{"--password-file", (root / "pw").string()};
    args.insert(args.end(), c.command.begin(), c.command.end());

    // The sync of the folder that follows the move aside, from a logged run.
    WriteText(root / "work" / "notes.txt", text);
    Shim logged{(root / "log").string(), "", "", "", ""};
    const RunResult clean = RunCli(root / "work", root / "tmp", args, &logged);
    if (QUILLBOX_SANITIZED && !fs::exists(logged.log)) {
      std::error_code ignored;
      fs::remove_all(root, ignored);
      GTEST_SKIP() << "the shim cannot be preloaded into the sanitizer build: " << clean.err;
    }
    ASSERT_EQ(clean.status, 0) << clean.err;
    std::istringstream log(ReadText(root / "log"));
    long sync = 0;
    bool aside = false;
    for (std::string line; std::getline(log, line) && sync == 0;) {
      if (line.find(" renameat") != line.npos && line.find("/notes.txt -> ") != line.npos)
        aside = true;
      else if (aside && line.find(" fsync ") != line.npos)
        sync = std::strtol(line.c_str(), nullptr, 10);
    }
    ASSERT_GT(sync, 0) << ReadText(root / "log");

    for (const auto& name : Entries(root / "work")) fs::remove(root / "work" / name);
    WriteText(root / "work" / "notes.txt", text);
    Shim failing{"", "QB_SHIM_FAIL_AT", std::to_string(sync), "QB_SHIM_ERRNO", "EIO"};
    const RunResult run = RunCli(root / "work", root / "tmp", args, &failing);
    EXPECT_NE(run.status, 0) << c.command[0];
    EXPECT_EQ(ReadText(root / "work" / "notes.txt"), text) << c.command[0] << "\n" << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    for (const auto& name : Entries(root / "work"))
      EXPECT_FALSE(IsTemporary(name)) << c.command[0] << " left " << name;
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
}

// The move aside costs a group one sync of its folder, not one a file: a
// batch of 40 small files in one folder syncs it once per step of the group
// (encryption: the containers' names, the moves aside, the removals; secure
// deletion: the moves aside, the removals).
TEST(MovedAside, AGroupSyncsItsFolderOncePerStep) {
  struct Case {
    Lines command;
    long folderSyncs;
  };
  const Case cases[] = {
      {{"-r", "encrypt", "batch"}, 3},
      {{"--yes", "-r", "shred", "batch"}, 2},
  };
  for (const Case& c : cases) {
    char tmpl[] = "/tmp/quillbox-grouped-XXXXXX";
    const fs::path root = mkdtemp(tmpl);
    fs::create_directory(root / "tmp");
    fs::create_directories(root / "work" / "batch");
    WriteText(root / "pw", "correct horse battery staple\n");
    for (int i = 0; i < 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "n%02d.txt", i);
      WriteText(root / "work" / "batch" / name, std::string(100 + i, 'n'));
    }
    Lines args{"--password-file", (root / "pw").string()};
    args.insert(args.end(), c.command.begin(), c.command.end());
    Shim logged{(root / "log").string(), "", "", "", ""};
    const RunResult run = RunCli(root / "work", root / "tmp", args, &logged);
    if (QUILLBOX_SANITIZED && !fs::exists(logged.log)) {
      std::error_code ignored;
      fs::remove_all(root, ignored);
      GTEST_SKIP() << "the shim cannot be preloaded into the sanitizer build: " << run.err;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string folder = " fsync " + (root / "work" / "batch").string() + "\n";
    const std::string log = ReadText(root / "log");
    long syncs = 0;
    for (auto at = log.find(folder); at != log.npos; at = log.find(folder, at + 1)) ++syncs;
    EXPECT_EQ(syncs, c.folderSyncs) << c.command[1] << "\n" << log;
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, PowerCut,
                         ::testing::Combine(::testing::Values(FileSystem::Ext4, FileSystem::Xfs),
                                            ::testing::Values(Op::Encrypt, Op::HiddenNames,
                                                              Op::Decrypt, Op::Shred, Op::Seal,
                                                              Op::Leftovers)),
                         [](const auto& info) {
                           return std::string(Name(std::get<0>(info.param))) + "_" +
                                  Name(std::get<1>(info.param));
                         });

}  // namespace
