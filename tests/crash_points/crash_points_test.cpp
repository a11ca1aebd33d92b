// Crash points of quillbox-cli, black box: every call by which the program
// changes the file system is numbered by a preloaded shim, and the program is
// killed (SIGKILL), failed (EIO, ENOSPC) or signalled (TERM, HUP, QUIT, INT)
// at each in turn, on a fresh folder each time. After every run the folder
// must hold each original whole under its own name or a complete container or
// document that gives it back, and nothing under a real-looking name that is
// partial. Containers and documents are judged by an unshimmed run of the
// program on a copy, never by reading the product's code.
//
// QUILLBOX_SLOW_TESTS=1 runs every point in every mode; otherwise kills and
// failures take every point and signals an even sample of them.
#include <gtest/gtest.h>

#include "crash_harness.h"

namespace {

using namespace quillbox::crash_points;

// A few KiB of ordinary notes.
std::string NotesText() {
  std::string text;
  for (int line = 1; text.size() < 3000; ++line)
    text += "Line " + std::to_string(line) +
            ": the meeting moved to Thursday, bring the river survey and the budget.\n";
  return text;
}

// About 600 KiB of mixed text: prose, figures, tables and some non-ASCII, all
// valid UTF-8 so that it can be sealed as a document too.
std::string MixedText() {
  static const char* const words[] = {"harbour",
                                      "ledger",
                                      "K\xC3\xB6ln",
                                      "Stra\xC3\x9F"
                                      "e",
                                      "invoice",
                                      "42",
                                      "\xE2\x82\xAC"
                                      "17,50",
                                      "tide",
                                      "north",
                                      "\xE6\x97\xA5\xE6\x9C\xAC",
                                      "quarterly",
                                      "s\xC3\xA9"
                                      "ance",
                                      "and",
                                      "the",
                                      "of",
                                      "report"};
  std::string text;
  std::uint32_t state = 12345;
  for (int line = 1; text.size() < 600 * 1024; ++line) {
    state = state * 1664525u + 1013904223u;
    switch (state >> 30) {
      case 0:
        text += std::to_string(line) + ";" + std::to_string(state % 100000) + ";" +
                std::to_string(state % 977) + "\n";
        break;
      case 1:
        text += "\t- item " + std::to_string(line) + "\n";
        break;
      default:
        for (int w = 0; w < 9; ++w) {
          state = state * 1664525u + 1013904223u;
          text += words[(state >> 24) % (sizeof words / sizeof *words)];
          text += w == 8 ? ".\n" : " ";
        }
    }
  }
  return text;
}

// ---- one fresh folder per run ----

// A fresh root holding the folder the program works in, its TMPDIR, its
// streams and a scratch folder for judging copies; the password file lives
// in a folder shared by all runs, outside every work folder.
class Place {
 public:
  explicit Place(const fs::path& password) : password_(password) {
    char tmpl[] = "/tmp/quillbox-crash-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* sub : {"work", "tmp", "io", "scratch", "scratch-tmp"})
      fs::create_directory(root_ / sub);
  }
  ~Place() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  fs::path Work() const { return root_ / "work"; }
  fs::path Tmp() const { return root_ / "tmp"; }
  fs::path Io() const { return root_ / "io"; }
  fs::path Root() const { return root_; }

  RunResult Cli(const Lines& args, const Shim* shim = nullptr) const {
    return RunCli(Work(), Tmp(), WithPassword(args), shim);
  }

  // Runs the program unshimmed on a copy of `path` (relative to the work
  // folder) alone in an empty scratch folder, with the file's name as the
  // last argument; returns the run and what the scratch folder holds
  // afterwards.
  std::pair<RunResult, std::map<std::string, std::string>> OnCopy(const std::string& path,
                                                                  Lines args) const {
    const std::string name = BaseName(path);
    const fs::path scratch = root_ / "scratch", scratchTmp = root_ / "scratch-tmp";
    for (const auto& folder : {scratch, scratchTmp}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    fs::copy_file(Work() / path, scratch / name);
    args.push_back(name);
    const RunResult run = RunCli(scratch, scratchTmp, WithPassword(args), nullptr);
    std::map<std::string, std::string> held;
    for (const auto& entry : Entries(scratch)) held[entry] = ReadText(scratch / entry);
    return {run, held};
  }

 private:
  Lines WithPassword(Lines args) const {
    args.insert(args.begin(), {"--password-file", password_.string()});
    return args;
  }
  fs::path root_, password_;
};

// ---- the operations ----

enum class Kind { Crypt, Shred, Save };

const std::string& Notes() {
  static const std::string text = NotesText();
  return text;
}
const std::string& Mixed() {
  static const std::string text = MixedText();
  return text;
}

void WriteOriginals(const Place& place) {
  WriteText(place.Work() / "notes.txt", Notes());
  WriteText(place.Work() / "mixed.txt", Mixed());
}

// Files by their paths in the work folder, and what each holds.
using FileSet = std::map<std::string, const std::string*>;

const FileSet& Originals() {
  static const FileSet originals{{"notes.txt", &Notes()}, {"mixed.txt", &Mixed()}};
  return originals;
}

// A folder batch: a text, a binary in a format the program recognises (so
// that its decryption can be verified and its container removed), a file of
// one byte (too short to verify: its container stays beside it, exit 3) and
// a text in a subfolder, so that a batch that works on several
// files at once has points between its steps for each of them.
const std::string& Scan() {
  static const std::string bytes = [] {
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::uint32_t state = 777;
    while (pdf.size() < 5000) {
      state = state * 1664525u + 1013904223u;
      pdf += static_cast<char>(state >> 24);
    }
    return pdf + "\n%%EOF\n";
  }();
  return bytes;
}
const std::string& OneByte() {
  static const std::string bytes = "q";
  return bytes;
}
const std::string& List() {
  static const std::string text = [] {
    std::string csv;
    for (int row = 1; csv.size() < 900; ++row)
      csv += std::to_string(row) + ";" + std::to_string(row * 37 % 101) + ";crate of pears\n";
    return csv;
  }();
  return text;
}

const FileSet& Batch() {
  static const FileSet originals{{"batch/notes.txt", &Notes()},
                                 {"batch/scan.pdf", &Scan()},
                                 {"batch/mark", &OneByte()},
                                 {"batch/inner/list.csv", &List()}};
  return originals;
}

void WriteFiles(const Place& place, const FileSet& files) {
  for (const auto& [path, bytes] : files) {
    fs::create_directories((place.Work() / path).parent_path());
    WriteText(place.Work() / path, *bytes);
  }
}

// A folder is prepared once per kind and copied for every run, so that each
// run sees the same names, hidden ones included, and makes its calls in the
// same order.
class Templates {
 public:
  ~Templates() {
    std::error_code ignored;
    for (const auto& [key, folder] : made_) fs::remove_all(folder, ignored);
  }
  void Fill(const std::string& key, const Place& place,
            const std::function<void(const Place&)>& make) {
    const auto found = made_.find(key);
    if (found != made_.end()) {
      fs::copy(found->second, place.Work(), fs::copy_options::recursive);
      return;
    }
    make(place);
    char tmpl[] = "/tmp/quillbox-crash-template-XXXXXX";
    const fs::path folder = mkdtemp(tmpl);
    fs::copy(place.Work(), folder, fs::copy_options::recursive);
    made_[key] = folder;
  }

 private:
  std::map<std::string, fs::path> made_;
};

void FromTemplate(const std::string& key, const Place& place,
                  const std::function<void(const Place&)>& make) {
  static Templates templates;
  templates.Fill(key, place, make);
}

struct Operation {
  std::string name;
  Kind kind;
  bool hideNames;
  // Fills the work folder (unshimmed runs allowed) and returns the command.
  std::function<Lines(const Place&)> prepare;
  // Save only: the texts doc.sec may hold; whether it must exist throughout.
  std::vector<const std::string*> documentTexts;
  bool documentExistedBefore = false;
  // The files the command works on, by their paths in the work folder.
  const FileSet* originals = &Originals();
  // The exit status of a run that nothing disturbs.
  int cleanStatus = 0;
};

Lines Containers(const Place& place) {
  Lines names;
  for (const auto& name : Entries(place.Work()))
    if (!Originals().contains(name)) names.push_back(name);
  return names;
}

std::vector<Operation> Operations() {
  const auto plain = [](const Place& place) {
    WriteOriginals(place);
    return Lines{"encrypt", "notes.txt", "mixed.txt"};
  };
  const auto hidden = [](const Place& place) {
    WriteOriginals(place);
    return Lines{"--hide-names", "encrypt", "notes.txt", "mixed.txt"};
  };
  // The containers are made one by one and named in a fixed order, so that
  // every run makes its calls in the same order whatever random names hidden
  // names give them.
  const auto decrypt = [](bool hide) {
    return [hide](const Place& place) {
      WriteOriginals(place);
      Lines command{"decrypt"};
      if (hide) command.insert(command.begin(), "--hide-names");
      for (const char* original : {"mixed.txt", "notes.txt"}) {
        const Lines before = Containers(place);
        Lines args{"encrypt", original};
        if (hide) args.insert(args.begin(), "--hide-names");
        const RunResult made = place.Cli(args);
        if (made.status != 0) throw std::runtime_error("making a container failed: " + made.err);
        for (const auto& name : Containers(place))
          if (std::find(before.begin(), before.end(), name) == before.end())
            command.push_back(name);
      }
      return command;
    };
  };
  const auto shred = [](const Place& place) {
    WriteOriginals(place);
    return Lines{"--yes", "shred", "notes.txt", "mixed.txt"};
  };
  const auto sealNew = [](const Place& place) {
    WriteOriginals(place);
    return Lines{"seal", "-o", "doc.sec", "mixed.txt"};
  };
  const auto sealOver = [](const Place& place) {
    WriteOriginals(place);
    const RunResult made = place.Cli({"seal", "-o", "doc.sec", "notes.txt"});
    if (made.status != 0) throw std::runtime_error("making the document failed: " + made.err);
    return Lines{"--yes", "seal", "-o", "doc.sec", "mixed.txt"};
  };
  // The batch over a subfolder, as `-r` walks it.
  const auto batch = [](const char* command, bool hide) {
    return [command, hide](const Place& place) {
      const bool encrypted = std::string(command) == "decrypt";
      FromTemplate(std::string(encrypted ? "sealed" : "plain") + (hide ? " hidden" : ""), place,
                   [&](const Place& fresh) {
                     WriteFiles(fresh, Batch());
                     if (!encrypted) return;
                     Lines args{"-r", "encrypt", "batch"};
                     if (hide) args.insert(args.begin(), "--hide-names");
                     const RunResult made = fresh.Cli(args);
                     if (made.status != 0)
                       throw std::runtime_error("making the containers failed: " + made.err);
                   });
      Lines args{"-r", command, "batch"};
      if (hide) args.insert(args.begin(), "--hide-names");
      if (std::string(command) == "shred") args.insert(args.begin(), "--yes");
      return args;
    };
  };
  return {
      {"Encrypt", Kind::Crypt, false, plain, {}, false},
      {"EncryptHiddenNames", Kind::Crypt, true, hidden, {}, false},
      {"Decrypt", Kind::Crypt, false, decrypt(false), {}, false},
      {"DecryptHiddenNames", Kind::Crypt, true, decrypt(true), {}, false},
      {"Shred", Kind::Shred, false, shred, {}, false},
      {"SaveNewDocument", Kind::Save, false, sealNew, {&Mixed()}, false},
      {"SaveOverDocument", Kind::Save, false, sealOver, {&Notes(), &Mixed()}, true},
      {"FolderEncrypt", Kind::Crypt, false, batch("encrypt", false), {}, false, &Batch()},
      {"FolderEncryptHiddenNames", Kind::Crypt, true, batch("encrypt", true), {}, false, &Batch()},
      {"FolderDecrypt", Kind::Crypt, false, batch("decrypt", false), {}, false, &Batch(), 3},
      // A hidden name that reads back proves the password right, so the
      // one-byte file is verified too.
      {"FolderDecryptHiddenNames", Kind::Crypt, true, batch("decrypt", true), {}, false, &Batch()},
      {"FolderShred", Kind::Shred, false, batch("shred", false), {}, false, &Batch()},
  };
}

void PrintTo(const Operation& op, std::ostream* out) {
  *out << op.name;
}

// ---- judging a folder ----

std::string Describe(const std::string& name, const std::string& bytes,
                     const std::string* original) {
  std::string text = name + " (" + std::to_string(bytes.size()) + " bytes";
  if (original != nullptr) {
    std::size_t at = 0;
    while (at < bytes.size() && at < original->size() && bytes[at] == (*original)[at]) ++at;
    text += " of " + std::to_string(original->size()) + ", differs from byte " + std::to_string(at);
  }
  return text + ")";
}

// The original that `bytes` under `path` gives back: the file of that path,
// whole. Null when it gives back none. A second copy of a file under another
// name is never taken for it: a rerun after an interruption makes none.
const std::string* GivesBack(const FileSet& originals, const std::string& path,
                             const std::string& bytes) {
  if (const auto same = originals.find(path); same != originals.end())
    return bytes == *same->second ? &same->first : nullptr;
  return nullptr;
}

// What is wrong in the work folder after a run: damaged or partial files
// under real names, originals held nowhere. Temporaries (the mark in their
// name) are returned apart, by their paths in the work folder, to be judged
// by the caller.
Lines Damage(const Operation& op, const Place& place, Lines* temporaries) {
  const FileSet& originals = *op.originals;
  Lines problems;
  std::set<std::string> held;
  for (const auto& name : Files(place.Work())) {
    if (IsTemporary(BaseName(name))) {
      if (temporaries) temporaries->push_back(name);
      continue;
    }
    const fs::path path = place.Work() / name;
    if (!fs::is_regular_file(fs::symlink_status(path))) {
      problems.push_back(name + ": not a plain file");
      continue;
    }
    const std::string bytes = ReadText(path);
    if (const auto* original = GivesBack(originals, name, bytes)) {
      held.insert(*original);
      continue;
    }
    const auto original = originals.find(name);
    const std::string* same = original != originals.end() ? original->second : nullptr;
    if (op.kind == Kind::Shred) {
      problems.push_back(same ? "damaged under its real name: " + Describe(name, bytes, same)
                              : "stray file: " + Describe(name, bytes, nullptr));
      continue;
    }
    if (op.kind == Kind::Save) {
      if (name != "doc.sec") {
        problems.push_back(same ? "damaged under its real name: " + Describe(name, bytes, same)
                                : "stray file: " + Describe(name, bytes, nullptr));
        continue;
      }
      const auto [run, out] = place.OnCopy(name, {"open", "-o", "opened.txt"});
      const auto text = out.find("opened.txt");
      bool whole = false;
      if (run.status == 0 && text != out.end())
        for (const auto* allowed : op.documentTexts) whole = whole || text->second == *allowed;
      if (!whole)
        problems.push_back("doc.sec is not a complete document (" + std::to_string(bytes.size()) +
                           " bytes, open: " + run.Status() + ")");
      held.insert(name);
      continue;
    }
    // A container: decrypting a copy must give back one original, whole and
    // under its own name. Random-looking output is asked for, so that a
    // binary original is judged by its bytes like any other.
    Lines args{"--keep-random-output", "decrypt"};
    if (op.hideNames) args.insert(args.begin(), "--hide-names");
    const auto [run, out] = place.OnCopy(name, args);
    bool whole = false;
    const fs::path folder = fs::path(name).parent_path();
    for (const auto& [outName, outBytes] : out) {
      // Exit 3: written, but nothing in it proves the password right (too
      // short to tell); its bytes are compared all the same.
      if (outName == BaseName(name) || (run.status != 0 && run.status != 3)) continue;
      if (const auto* original = GivesBack(originals, folder / outName, outBytes)) {
        held.insert(*original);
        whole = true;
      }
    }
    if (!whole)
      problems.push_back(same ? "damaged under its real name: " + Describe(name, bytes, same)
                              : "not a complete container: " + Describe(name, bytes, nullptr) +
                                    ", decrypt: " + run.Status());
  }
  if (op.kind != Kind::Shred)
    for (const auto& [name, text] : originals)
      if (!held.contains(name)) problems.push_back("lost: " + name + " is held nowhere");
  if (op.kind == Kind::Save && op.documentExistedBefore && !held.contains("doc.sec"))
    problems.push_back("lost: the existing doc.sec is gone");
  return problems;
}

std::string Join(const Lines& lines, const std::string& separator = "; ") {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : separator) + line;
  return text;
}

// ---- the points ----

struct Point {
  std::string call, target;
};

// Reads the shim's log, with the run's folders written as work/ and $TMPDIR/
// and the random part of our temporaries as *, so that lines read the same
// from run to run.
std::vector<Point> ReadPoints(const fs::path& log, const Place& place) {
  std::vector<Point> points;
  std::istringstream lines(ReadText(log));
  const std::regex random("(\\.quillbox-incomplete-)[A-Za-z0-9]+");
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string number, call, target;
    fields >> number >> call;
    std::getline(fields >> std::ws, target);
    for (const auto& [from, to] : {std::pair{place.Work().string() + "/", std::string()},
                                   std::pair{place.Tmp().string() + "/", std::string("$TMPDIR/")},
                                   std::pair{place.Root().string() + "/", std::string()}}) {
      for (std::size_t at; (at = target.find(from)) != std::string::npos;)
        target.replace(at, from.size(), to);
    }
    target = std::regex_replace(target, random, "$1*");
    points.push_back({call, target});
  }
  return points;
}

// Calls whose failure harms nothing and so need not end the command with an
// error. Every other counted call either protects data or publishes it, so
// its failure must be reported.
bool IsHarmless(const Operation& op, const Point& point) {
  // sync() reports nothing, so the shim cannot fail it: a point there is
  // judged as one where nothing is failed.
  if (point.call == "sync") return true;
  // It only starts the writeback early; the sync that follows it reports any
  // failure.
  if (point.call == "sync_file_range") return true;
  // The mark on an output that nothing verifies only lets a later run replace
  // it; unmarked, the log says so and a later run writes beside it.
  if (point.call == "fsetxattr") return true;
  // A folder that secure deletion emptied but could not remove is kept and
  // the log says why; the files in it are gone as asked.
  if (op.kind == Kind::Shred && (point.call == "unlinkat" || point.call == "rmdir"))
    for (const auto& [path, bytes] : *op.originals)
      if (path.starts_with(point.target + "/")) return true;
  return false;
}

bool IsRemoval(const std::string& call) {
  return call == "unlink" || call == "unlinkat" || call == "remove" || call == "rmdir" ||
         call.starts_with("rename");
}

class CrashPoints : public ::testing::TestWithParam<Operation> {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/quillbox-crash-password-XXXXXX";
    passwordFolder_ = new fs::path(mkdtemp(tmpl));
    WriteText(*passwordFolder_ / "pw", "correct horse battery\n");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*passwordFolder_, ignored);
    delete passwordFolder_;
  }
  static fs::path Password() { return *passwordFolder_ / "pw"; }

  // A fresh folder with the operation's files; returns its command.
  Lines Prepare(const Place& place) const { return GetParam().prepare(place); }

  // Failing points of one mode, as table rows "#i call target: what".
  struct Table {
    explicit Table(std::string name) : mode(std::move(name)) {}
    std::string mode;
    Lines rows;
    int tried = 0;
  };
  void Report(const Table& table) {
    std::printf("[ points ] %s %s: %d tried, %zu failing\n", GetParam().name.c_str(),
                table.mode.c_str(), table.tried, table.rows.size());
    for (const auto& row : table.rows)
      std::printf("[ failing] %s %s %s\n", GetParam().name.c_str(), table.mode.c_str(),
                  row.c_str());
    if (!table.rows.empty())
      ADD_FAILURE() << GetParam().name << ", " << table.mode << ": " << table.rows.size() << " of "
                    << table.tried << " points fail:\n"
                    << Join(table.rows, "\n");
  }

  std::string Row(int i, const std::vector<Point>& points, const std::string& what) const {
    const std::string where = i <= static_cast<int>(points.size())
                                  ? points[i - 1].call + " " + points[i - 1].target
                                  : "(after the last call)";
    return "#" + std::to_string(i) + " " + where + ": " + what;
  }

 private:
  static fs::path* passwordFolder_;
};
fs::path* CrashPoints::passwordFolder_ = nullptr;

// Every point from 1 to n + 1 (the last: no call is touched) when `stride` is
// 1, otherwise an even sample that keeps the first and the last.
std::vector<int> Sample(int n, int stride) {
  std::vector<int> chosen;
  for (int i = 1; i <= n + 1; ++i)
    if (stride <= 1 || i % stride == 1 || i == n + 1) chosen.push_back(i);
  return chosen;
}

TEST_P(CrashPoints, EveryPointLeavesTheDataWhole) {
  const Operation& op = GetParam();

  // Counting: one clean run under the shim that only logs.
  std::vector<Point> points;
  {
    Place place(Password());
    const Lines command = Prepare(place);
    Shim shim{(place.Io() / "count.log").string(), "", "", "", ""};
    const RunResult run = place.Cli(command, &shim);
    if (!fs::exists(shim.log)) {
      if (QUILLBOX_SANITIZED)
        GTEST_SKIP() << "the shim cannot be preloaded into the sanitizer build: " << run.err;
      FAIL() << "the shim did not load into quillbox-cli: " << run.Status() << " " << run.err;
    }
    ASSERT_EQ(run.status, op.cleanStatus) << "the clean run failed: " << run.err;
    ASSERT_EQ(Damage(op, place, nullptr), Lines{});
    points = ReadPoints(shim.log, place);
  }
  const int n = static_cast<int>(points.size());
  ASSERT_GT(n, 0);
  RecordProperty("points", n);
  std::printf("[ points ] %s: %d calls change the file system\n", op.name.c_str(), n);
  for (int i = 1; i <= n; ++i)
    std::printf("[ call   ] %s #%d %s %s\n", op.name.c_str(), i, points[i - 1].call.c_str(),
                points[i - 1].target.c_str());

  const bool slow = SlowTests();

  // Killed at each point: the data is whole, temporaries may stay, and the
  // next unshimmed run of the same command removes them and says so.
  {
    Table table{"SIGKILL"};
    int reruns = 0;
    for (int i : Sample(n, 1)) {
      ++table.tried;
      Place place(Password());
      const Lines command = Prepare(place);
      Shim shim{"", "QB_SHIM_KILL_AT", std::to_string(i), "", ""};
      const RunResult run = place.Cli(command, &shim);
      Lines problems;
      if (i <= n && run.signal != SIGKILL)
        problems.push_back("not killed at the point (" + run.Status() + ")");
      if (i > n && run.status != op.cleanStatus)
        problems.push_back("the untouched run ended " + run.Status());
      Lines temporaries;
      for (const auto& p : Damage(op, place, &temporaries)) problems.push_back(p);
      const Lines staged = Entries(place.Tmp());
      if ((!temporaries.empty() || !staged.empty()) && (reruns < 3 || slow)) {
        ++reruns;
        const RunResult again = place.Cli(command);
        Lines left;
        for (const auto& p : Damage(op, place, &left)) problems.push_back("after a rerun: " + p);
        for (const auto& t : left) problems.push_back("a rerun left " + t);
        for (const auto& t : Entries(place.Tmp())) problems.push_back("a rerun left $TMPDIR/" + t);
        for (const auto& t : temporaries)
          if (again.err.find(BaseName(t)) == std::string::npos)
            problems.push_back("a rerun did not say what became of " + t);
        for (const auto& t : staged)
          if (again.err.find(t) == std::string::npos)
            problems.push_back("a rerun did not say what became of $TMPDIR/" + t);
      }
      if (!problems.empty()) table.rows.push_back(Row(i, points, Join(problems)));
    }
    Report(table);
  }

  // Each call failed in turn: the command ends with an error that names the
  // cause, the data is whole, and nothing temporary stays behind.
  for (const auto& [errnoName, message] :
       {std::pair{"EIO", "Input/output error"}, std::pair{"ENOSPC", "No space left on device"}}) {
    Table table{errnoName};
    for (int i : Sample(n, 1)) {
      ++table.tried;
      Place place(Password());
      const Lines command = Prepare(place);
      Shim shim{"", "QB_SHIM_FAIL_AT", std::to_string(i), "QB_SHIM_ERRNO", errnoName};
      const RunResult run = place.Cli(command, &shim);
      Lines problems;
      const bool harmless = i <= n && IsHarmless(op, points[i - 1]);
      if (i > n || harmless) {
        if (run.status != op.cleanStatus)
          problems.push_back("a harmless failure ended " + run.Status());
      } else {
        if (run.hung || run.signal != 0)
          problems.push_back(run.Status());
        else if (run.status == 0 || run.status == op.cleanStatus)
          problems.push_back("exit 0 despite the failure");
        if (run.err.find(message) == std::string::npos)
          problems.push_back(std::string("the log does not name \"") + message + "\"");
      }
      Lines temporaries;
      for (const auto& p : Damage(op, place, &temporaries)) problems.push_back(p);
      // A temporary may stay only when removing it was the call that failed,
      // and then the log must name it.
      const bool removalFailed = i <= n && IsRemoval(points[i - 1].call) &&
                                 (points[i - 1].target.find(kTemporaryMark) != std::string::npos ||
                                  points[i - 1].target.find("$TMPDIR/") != std::string::npos);
      for (const auto& t : temporaries)
        if (!removalFailed || run.err.find(BaseName(t)) == std::string::npos)
          problems.push_back("left " + t);
      for (const auto& t : Entries(place.Tmp()))
        if (!removalFailed || run.err.find(t) == std::string::npos)
          problems.push_back("left $TMPDIR/" + t);
      if (!problems.empty()) table.rows.push_back(Row(i, points, Join(problems)));
    }
    Report(table);
  }

  // A signal that ends the process arrives just before each call: the
  // program finishes or abandons the file in hand and exits, leaving no
  // temporary anywhere. Unless every point is asked for, TERM and HUP take
  // about ten points spread evenly over the run, QUIT and INT about five.
  for (const auto& [signalName, samples] :
       {std::pair{"TERM", 10}, std::pair{"HUP", 10}, std::pair{"QUIT", 5}, std::pair{"INT", 5}}) {
    const int stride = slow ? 1 : (n + samples) / samples;
    Table table{std::string("SIG") + signalName};
    for (int i : Sample(n, stride)) {
      ++table.tried;
      Place place(Password());
      const Lines command = Prepare(place);
      Shim shim{"", "QB_SHIM_SIGNAL_AT", std::to_string(i), "QB_SHIM_SIGNAL", signalName};
      const RunResult run = place.Cli(command, &shim);
      Lines problems;
      if (run.hung) problems.push_back("hung");
      Lines temporaries;
      for (const auto& p : Damage(op, place, &temporaries)) problems.push_back(p);
      for (const auto& t : temporaries) problems.push_back("left " + t);
      for (const auto& t : Entries(place.Tmp())) problems.push_back("left $TMPDIR/" + t);
      if (!problems.empty())
        table.rows.push_back(Row(i, points, run.Status() + ": " + Join(problems)));
    }
    Report(table);
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashPoints, ::testing::ValuesIn(Operations()),
                         [](const auto& info) { return info.param.name; });

// The shim must cover every call the program imports by which it could change
// the file system; a new one in the program would otherwise go uncounted.
TEST(CrashPointShim, CoversEveryFileSystemCallTheProgramImports) {
  const auto symbols = [](const std::string& command) {
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      std::istringstream fields(line);
      std::string word, last;
      while (fields >> word) last = word;
      names.insert(last.substr(0, last.find('@')));
    }
    pclose(pipe);
    return names;
  };
  const std::set<std::string> imported =
      symbols(std::string("nm -D --undefined-only '") + kCli + "'");
  const std::set<std::string> covered =
      symbols(std::string("nm -D --defined-only '") + kShim + "'");
  ASSERT_TRUE(imported.contains("write")) << "nm gave no imports of " << kCli;
  // libc's calls that create, write, truncate, allocate, rename, link,
  // remove, change modes, owners or times, or sync.
  const char* const changing[] = {
      "open",        "open64",          "openat",      "openat64",        "creat",
      "creat64",     "__open_2",        "__open64_2",  "__openat_2",      "__openat64_2",
      "write",       "pwrite",          "pwrite64",    "writev",          "pwritev",
      "pwritev64",   "pwritev2",        "pwritev64v2", "copy_file_range", "sendfile",
      "sendfile64",  "splice",          "ftruncate",   "ftruncate64",     "truncate",
      "truncate64",  "fallocate",       "fallocate64", "posix_fallocate", "posix_fallocate64",
      "rename",      "renameat",        "renameat2",   "unlink",          "unlinkat",
      "remove",      "rmdir",           "mkdir",       "mkdirat",         "link",
      "linkat",      "symlink",         "symlinkat",   "mknod",           "mknodat",
      "mkfifo",      "mkfifoat",        "fchmod",      "fchmodat",        "chmod",
      "lchmod",      "fchown",          "fchownat",    "chown",           "lchown",
      "futimens",    "utimensat",       "utimes",      "futimes",         "lutimes",
      "futimesat",   "utime",           "fsync",       "fdatasync",       "syncfs",
      "sync",        "sync_file_range", "fopen",       "fopen64",         "freopen",
      "freopen64",   "mkstemp",         "mkstemp64",   "mkostemp",        "mkostemp64",
      "mkstemps",    "mkostemps",       "mkdtemp",     "tmpfile",         "tmpfile64",
      "setxattr",    "fsetxattr",       "lsetxattr",   "removexattr",     "fremovexattr",
      "lremovexattr"};
  Lines missing;
  for (const char* name : changing)
    if (imported.contains(name) && !covered.contains(name)) missing.push_back(name);
  EXPECT_EQ(missing, Lines{}) << "quillbox-cli imports these, and the shim does not count them";
}

}  // namespace
