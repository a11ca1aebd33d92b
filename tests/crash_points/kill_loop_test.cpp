// kill -9 at random moments of a folder batch (-r encrypt, -r decrypt,
// --yes -r shred) over about 150 small files and one of a few MiB: after each
// kill every original is whole under its own name or held by a complete
// output under a real name, nothing else carries a real-looking name, and a
// rerun of the same command finishes the batch and removes the temporaries.
// The delays are spread over the duration of a clean run of the same batch,
// measured first, so that kills land in every part of it whatever the speed
// of the disk. Outputs are judged by unshimmed runs of the program on copies.
//
// QUILLBOX_SLOW_TESTS=1 runs many more rounds.
#include <random>

#include <gtest/gtest.h>

#include "crash_harness.h"

namespace {

using namespace quillbox::crash_points;
using Clock = std::chrono::steady_clock;
// Paths in the work folder and what each holds.
using Contents = std::map<std::string, std::string>;

enum class Mode { Encrypt, Decrypt, Shred };

const char* Name(Mode mode) {
  return mode == Mode::Encrypt ? "Encrypt" : mode == Mode::Decrypt ? "Decrypt" : "Shred";
}
void PrintTo(Mode mode, std::ostream* out) {
  *out << Name(mode);
}

std::string Words(std::mt19937& random, std::size_t size) {
  static const char* const words[] = {"harbour",
                                      "ledger",
                                      "K\xC3\xB6ln",
                                      "invoice",
                                      "42",
                                      "tide",
                                      "north",
                                      "quarterly",
                                      "and",
                                      "the",
                                      "of",
                                      "report",
                                      "s\xC3\xA9"
                                      "ance",
                                      "\xE6\x97\xA5\xE6\x9C\xAC"};
  std::string text;
  while (text.size() < size) {
    text += words[random() % (sizeof words / sizeof *words)];
    text += random() % 9 == 0 ? ".\n" : " ";
  }
  text.resize(size);
  return text;
}

std::string Noise(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// About 150 files of 1 B to 64 KiB, half text and half random, a few in
// subfolders and a few with spaces or non-ASCII letters in their names, and
// one of 3 MiB; all under batch/.
const Contents& Originals() {
  static const Contents files = [] {
    std::mt19937 random(18);
    Contents made;
    for (int i = 0; i < 148; ++i) {
      // Sizes spread evenly over the powers of two up to 64 KiB.
      const auto size = static_cast<std::size_t>(
          std::max(1.0, std::exp2(std::uniform_real_distribution<double>(0, 16)(random))));
      const bool text = i % 2 == 0;
      std::string folder = i % 37 == 5   ? "batch/sub/"
                           : i % 53 == 9 ? "batch/sub/deeper/"
                                         : "batch/";
      const std::string name = std::string(i < 10    ? "f00"
                                           : i < 100 ? "f0"
                                                     : "f") +
                               std::to_string(i) + (text ? ".txt" : ".bin");
      made[folder + name] = text ? Words(random, size) : Noise(random, size);
    }
    made["batch/minutes of the board.txt"] = Words(random, 2500);
    made
        ["batch/K\xC3\xB6ln Stra\xC3\x9F"
         "e \xE6\x97\xA5\xE6\x9C\xAC.bin"] = Noise(random, 700);
    made["batch/archive.bin"] = Noise(random, 3 << 20);
    return made;
  }();
  return files;
}

// The original that `bytes` under `path` gives back: the file of that path,
// whole. Null when none. A second copy of a file under another name is never
// taken for it: a rerun after an interruption makes none.
const std::string* GivesBack(const std::string& path, const std::string& bytes) {
  if (const auto same = Originals().find(path); same != Originals().end())
    return bytes == same->second ? &same->first : nullptr;
  return nullptr;
}

bool LooksLikeContainer(const std::string& name) {
  return name.ends_with(".sec") || (name.size() == 38 && name.front() == '{' && name.back() == '}');
}

class KillLoop : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillbox-kill-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* sub : {"tmp", "scratch", "scratch-tmp", "sealed", "sealed-hidden"})
      fs::create_directory(root_ / sub);
    WriteText(root_ / "pw", "correct horse battery\n");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path Work() const { return root_ / "work"; }
  fs::path Tmp() const { return root_ / "tmp"; }

  RunResult Cli(const fs::path& folder, const fs::path& tmp, Lines args,
                std::optional<Clock::duration> killAfter = {}) const {
    args.insert(args.begin(), {"--password-file", (root_ / "pw").string()});
    return RunCli(folder, tmp, args, nullptr, killAfter);
  }

  static Lines Command(Mode mode, bool hide) {
    switch (mode) {
      case Mode::Encrypt:
        return hide ? Lines{"--hide-names", "-r", "encrypt", "batch"}
                    : Lines{"-r", "encrypt", "batch"};
      case Mode::Decrypt:
        return {"-r", "--keep-random-output", "decrypt", "batch"};
      case Mode::Shred:
        return {"--yes", "-r", "shred", "batch"};
    }
    return {};
  }

  // A fresh work folder holding what `mode` starts from: the originals, or
  // their containers (made once per kind of name and copied after).
  void Fill(Mode mode, bool hide) {
    fs::remove_all(Work());
    fs::remove_all(Tmp());
    fs::create_directory(Tmp());
    const fs::path sealed = root_ / (hide ? "sealed-hidden" : "sealed");
    if (mode == Mode::Decrypt && !fs::is_empty(sealed)) {
      fs::copy(sealed, Work(), fs::copy_options::recursive);
      return;
    }
    for (const auto& [path, bytes] : Originals()) {
      fs::create_directories((Work() / path).parent_path());
      WriteText(Work() / path, bytes);
    }
    if (mode != Mode::Decrypt) return;
    const RunResult made = Cli(Work(), Tmp(), Command(Mode::Encrypt, hide));
    ASSERT_EQ(made.status, 0) << made.err;
    fs::copy(Work(), sealed, fs::copy_options::recursive);
  }

  // What is wrong in the work folder: a file under a real name that is not
  // an original whole (or, but for secure deletion, a complete output that
  // gives one back), an original held nowhere. Temporaries are returned apart.
  Lines Damage(Mode mode, Lines* temporaries) const {
    Lines problems, containers;
    std::set<std::string> held;
    for (const auto& path : Files(Work())) {
      if (IsTemporary(BaseName(path))) {
        temporaries->push_back(path);
        continue;
      }
      if (!fs::is_regular_file(fs::symlink_status(Work() / path))) {
        problems.push_back(path + ": not a plain file");
        continue;
      }
      const std::string bytes = ReadText(Work() / path);
      if (const auto* original = GivesBack(path, bytes); original && mode != Mode::Shred) {
        held.insert(*original);
      } else if (mode == Mode::Shred) {
        if (!original || *original != path)
          problems.push_back((Originals().contains(path) ? "damaged: " : "stray file: ") + path +
                             " (" + std::to_string(bytes.size()) + " bytes)");
      } else {
        containers.push_back(path);
      }
    }
    // Every other file must be a complete container. Each is copied alone into
    // a folder of its own, and one run decrypts them all.
    if (!containers.empty()) {
      const fs::path scratch = root_ / "scratch", scratchTmp = root_ / "scratch-tmp";
      for (const auto& folder : {scratch, scratchTmp}) {
        fs::remove_all(folder);
        fs::create_directory(folder);
      }
      for (std::size_t k = 0; k < containers.size(); ++k) {
        fs::create_directory(scratch / std::to_string(k));
        fs::copy_file(Work() / containers[k],
                      scratch / std::to_string(k) / BaseName(containers[k]));
      }
      const RunResult run =
          Cli(scratch, scratchTmp, {"-r", "--keep-random-output", "decrypt", "."});
      for (std::size_t k = 0; k < containers.size(); ++k) {
        const fs::path folder = fs::path(containers[k]).parent_path();
        bool whole = false;
        for (const auto& name : Entries(scratch / std::to_string(k))) {
          if (name == BaseName(containers[k])) continue;
          const std::string bytes = ReadText(scratch / std::to_string(k) / name);
          if (const auto* original = GivesBack((folder / name).string(), bytes)) {
            held.insert(*original);
            whole = true;
          }
        }
        if (!whole)
          problems.push_back(
              (Originals().contains(containers[k]) ? "damaged: " : "not a complete container: ") +
              containers[k] + " (" + std::to_string(fs::file_size(Work() / containers[k])) +
              " bytes; decrypting it: " + run.Status() + ")");
      }
    }
    if (mode != Mode::Shred)
      for (const auto& [path, bytes] : Originals())
        if (!held.contains(path)) problems.push_back("lost: " + path + " is held nowhere");
    return problems;
  }

  // After a finished run: what must hold once the batch is complete.
  Lines Finished(Mode mode) const {
    Lines problems;
    if (mode == Mode::Shred) {
      for (const auto& path : Files(Work())) problems.push_back("left " + path);
      return problems;
    }
    if (mode == Mode::Encrypt)
      for (const auto& path : Files(Work()))
        if (!LooksLikeContainer(BaseName(path))) problems.push_back("not encrypted: " + path);
    // Everything decrypts back: in place now, as the user would.
    const RunResult run = Cli(Work(), Tmp(), Command(Mode::Decrypt, false));
    if (run.status != 0 && run.status != 3)
      problems.push_back("decrypting everything ended " + run.Status());
    for (const auto& [path, bytes] : Originals())
      if (!fs::exists(Work() / path) || ReadText(Work() / path) != bytes)
        problems.push_back("not given back whole: " + path);
    for (const auto& path : Files(Work()))
      if (!Originals().contains(path) && !LooksLikeContainer(BaseName(path)) &&
          !GivesBack(path, ReadText(Work() / path)))
        problems.push_back("stray file: " + path);
    return problems;
  }

  fs::path root_;
};

TEST_P(KillLoop, EveryKillLeavesEachFileWholeOrHeldAndARerunFinishes) {
  const Mode mode = GetParam();
  const char* const modeName = mode == Mode::Encrypt   ? "encrypt"
                               : mode == Mode::Decrypt ? "decrypt"
                                                       : "shred";

  // The duration of a clean run, on a copy; the kills are spread over it.
  ASSERT_NO_FATAL_FAILURE(Fill(mode, false));
  const RunResult clean = Cli(Work(), Tmp(), Command(mode, false));
  ASSERT_TRUE(clean.status == 0 || (mode == Mode::Decrypt && clean.status == 3)) << clean.err;
  ASSERT_EQ(Finished(mode), Lines{});
  const auto span = clean.took;
  std::printf(
      "[ kill   ] %s: a clean run takes %lld ms\n", modeName,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));

  // Slow: four times as many, which keeps a loaded machine within CTest's
  // time limit of each test.
  const int rounds = SlowTests() ? 48 : 12;
  std::mt19937 random(1800 + static_cast<int>(mode));
  int killed = 0;
  for (int round = 0; round < rounds; ++round) {
    // Every third round with hidden names (secure deletion has none).
    const bool hide = mode != Mode::Shred && round % 3 == 2;
    // Spread over the run and a little past its end, as the run may be
    // slower this time.
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        span * std::uniform_real_distribution<double>(0.0, 1.1)(random));
    ASSERT_NO_FATAL_FAILURE(Fill(mode, hide));
    const RunResult run = Cli(Work(), Tmp(), Command(mode, hide), delay);
    killed += run.signal == SIGKILL;
    Lines problems, temporaries;
    for (const auto& p : Damage(mode, &temporaries)) problems.push_back(p);
    const Lines staged = Entries(Tmp());

    // A rerun finishes the batch, removes every temporary and says so.
    // (Secure deletion that finished has removed the folder too: nothing to
    // run again.)
    const bool gone = mode == Mode::Shred && !fs::exists(Work() / "batch");
    const RunResult again = gone ? RunResult{} : Cli(Work(), Tmp(), Command(mode, hide));
    if (!gone && again.status != 0 && !(mode == Mode::Decrypt && again.status == 3))
      problems.push_back("the rerun ended " + again.Status() + ": " + again.err);
    for (const auto& t : temporaries) {
      if (fs::exists(Work() / t)) problems.push_back("a rerun left " + t);
      if (again.err.find(BaseName(t)) == std::string::npos)
        problems.push_back("a rerun did not say what became of " + t);
    }
    for (const auto& t : Entries(Tmp())) problems.push_back("a rerun left $TMPDIR/" + t);
    for (const auto& t : staged)
      if (again.err.find(t) == std::string::npos)
        problems.push_back("a rerun did not say what became of $TMPDIR/" + t);
    for (const auto& p : Finished(mode)) problems.push_back("after the rerun: " + p);

    std::printf("[ kill   ] %s round %d%s: after %lld ms, %s, %zu temporaries, %zu staged\n",
                modeName, round, hide ? " (hidden names)" : "",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()),
                run.Status().c_str(), temporaries.size(), staged.size());
    EXPECT_EQ(problems, Lines{})
        << modeName << " round " << round << ", killed after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(delay).count() << " ms ("
        << run.Status() << ")";
  }
  std::printf("[ kill   ] %s: %d of %d rounds killed mid-run\n", modeName, killed, rounds);
  RecordProperty("killed", killed);
}

INSTANTIATE_TEST_SUITE_P(Batches, KillLoop,
                         ::testing::Values(Mode::Encrypt, Mode::Decrypt, Mode::Shred),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
