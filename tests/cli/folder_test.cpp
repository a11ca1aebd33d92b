// quillbox-cli on folders (-r): every file through the same operation as a
// named file, nothing outside the folder touched, a second run harmless,
// shred removing only the folders it empties, and Ctrl+C stopping between
// two files.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "cli_fixture.h"

namespace ref = quillbox::containers::testing::reference;
namespace fs = std::filesystem;
using namespace quillbox::cli::testing;

namespace {

std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A reference container or plaintext (tests/containers/data).
Bytes Reference(const std::string& name) {
  return ReadFile(std::string(kFixtures) + "/" + name);
}

// A tree of names with spaces, Unicode and a leading dash, an empty folder
// and a container from an earlier run.
class CliFolders : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    fs::create_directories(dir / "My Docs/sub dir/deeper");
    fs::create_directories(dir / "My Docs/empty folder");
    plain = {
        {"My Docs/-dash", TextBytes(500)},
        {"My Docs/a b.txt", TextBytes(300)},
        {"My Docs/sub dir/\xC3\xBC.pdf", TextBytes(1000)},
        {"My Docs/sub dir/deeper/x.bin", TextBytes(2000)},
    };
    for (const auto& [path, bytes] : plain) WriteFile(dir / path, bytes);
    WriteFile(dir / "My Docs/old.cqs.sec",
              ref::Seal("correct horse", TextBytes(800), RandomBytes(128, 1)));
  }

  std::map<std::string, Bytes> plain;
};

TEST_F(CliFolders, AFolderNeedsRecursive) {
  const auto before = Snapshot(dir.Path());
  for (const char* command : {"encrypt", "decrypt"}) {
    const Result r = WithPassword({command, "My Docs"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.Log().front(),
              "UNSTAMPED quillbox-cli: My Docs is a folder; use -r to include what it holds");
  }
  EXPECT_EQ(Run({"--yes", "shred", "My Docs"}).status, 1);
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(CliFolders, EncryptAndDecryptAFolderTwice) {
  Result r = WithPassword({"-r", "encrypt", "My Docs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Log(), (Lines{
                         "In folder My Docs",
                         "Encrypting -dash.noext.sec [-dash]",
                         "Encrypting a b.gkg.sec [a b.txt]",
                         "In folder My Docs/sub dir/deeper",
                         "Encrypting x.ova.sec [x.bin]",
                         "In folder My Docs/sub dir",
                         "Encrypting \xC3\xBC.cqs.sec [\xC3\xBC.pdf]",
                         "1 file in the folders left as they are: encrypted already",
                         "4 encrypted, 0 skipped, 0 kept unverified, 0 failed",
                     }));
  EXPECT_EQ(ref::Open("correct horse", ReadFile(dir / "My Docs/sub dir/deeper/x.ova.sec")),
            plain["My Docs/sub dir/deeper/x.bin"]);
  EXPECT_EQ(ref::Open("correct horse", ReadFile(dir / "My Docs/-dash.noext.sec")),
            plain["My Docs/-dash"]);
  const auto encrypted = Snapshot(dir / "My Docs");
  EXPECT_EQ(encrypted.count("a b.txt"), 0u);

  // Again: what is encrypted is left as it is, and that is no failure.
  r = WithPassword({"--recursive", "encrypt", "My Docs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Log(), (Lines{"5 files in the folders left as they are: encrypted already",
                            "0 encrypted, 0 skipped, 0 kept unverified, 0 failed"}));
  EXPECT_EQ(Snapshot(dir / "My Docs"), encrypted);

  r = WithPassword({"decrypt", "-r", "My Docs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Log().back(), "5 decrypted, 0 skipped, 0 kept unverified, 0 failed");
  for (const auto& [path, bytes] : plain) EXPECT_EQ(ReadFile(dir / path), bytes) << path;
  EXPECT_EQ(ReadFile(dir / "My Docs/old.pdf"), TextBytes(800));

  const auto decrypted = Snapshot(dir / "My Docs");
  r = WithPassword({"decrypt", "-r", "My Docs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Log(), (Lines{"5 files in the folders left as they are: not file containers",
                            "0 decrypted, 0 skipped, 0 kept unverified, 0 failed"}));
  EXPECT_EQ(Snapshot(dir / "My Docs"), decrypted);
}

TEST_F(CliFolders, PlainFilesWithAContainersNameAreNotEncryptedAlready) {
  WriteFile(dir / "My Docs/passwords.sec", "mail: hunter2\n");
  WriteFile(dir / "My Docs/sub dir/Keys.Sec", TextBytes(400));
  // The password file in use stays out of the batch, whatever its name.
  WriteFile(dir / "My Docs/pw.sec", "correct horse\n");
  const Result r = Run({"--password-file", "My Docs/pw.sec", "-r", "encrypt", "My Docs"});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string said =
      ": it has the name of an encrypted file, but its content is not encrypted (not random "
      "data). It has been left as it is; rename it to encrypt it.";
  const Lines log = r.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Skipping encryption of passwords.sec" + said),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Skipping encryption of Keys.Sec" + said), log.end());
  // The real container from an earlier run is still left as encrypted already.
  EXPECT_EQ(log.at(log.size() - 2), "2 files in the folders left as they are: encrypted already");
  for (const auto& line : log) EXPECT_EQ(line.find("pw.sec"), std::string::npos) << line;
  EXPECT_EQ(log.back(), "4 encrypted, 2 skipped, 0 kept unverified, 0 failed");
  EXPECT_EQ(ReadFile(dir / "My Docs/passwords.sec"), ToBytes("mail: hunter2\n"));
  EXPECT_EQ(ReadFile(dir / "My Docs/sub dir/Keys.Sec"), TextBytes(400));
}

// A folder's hidden-name containers are decrypted with or without the
// option; a file named in braces whose content is plain is no container, and
// is left alone like any other file that is not one.
TEST_F(CliFolders, HiddenNamesAreDecryptedWithOrWithoutTheOption) {
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option);
    ASSERT_EQ(WithPassword({"-r", "--hide-names", "encrypt", "My Docs/sub dir"}).status, 0);
    const auto hidden = Snapshot(dir / "My Docs/sub dir");
    ASSERT_EQ(hidden.size(), 3u);  // deeper, and two names in braces
    EXPECT_TRUE(std::next(hidden.begin())->first.starts_with("deeper/{"));
    EXPECT_TRUE(hidden.rbegin()->first.starts_with("{"));
    WriteFile(dir / "My Docs/sub dir/{template}", "a plain file named in braces\n");

    const Result r = option ? WithPassword({"-r", "--hide-names", "decrypt", "My Docs/sub dir"})
                            : WithPassword({"-r", "decrypt", "My Docs/sub dir"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Lines log = r.Log();
    EXPECT_EQ(log.at(log.size() - 2),
              "1 file in the folders left as they are: not file containers");
    EXPECT_EQ(log.back(), "2 decrypted, 0 skipped, 0 kept unverified, 0 failed");
    EXPECT_EQ(ReadFile(dir / "My Docs/sub dir/deeper/x.bin"),
              plain["My Docs/sub dir/deeper/x.bin"]);
    EXPECT_EQ(ReadFile(dir / "My Docs/sub dir/\xC3\xBC.pdf"),
              plain["My Docs/sub dir/\xC3\xBC.pdf"]);
    EXPECT_EQ(Text(ReadFile(dir / "My Docs/sub dir/{template}")), "a plain file named in braces\n");
    fs::remove(dir / "My Docs/sub dir/{template}");
  }
}

// A hidden-name container is encrypted already, with hidden names on or off:
// a plain run over a folder that a hidden-names run encrypted (or one that
// overlaps it) leaves the braced containers alone, named or walked, and the
// folder then decrypts back whole. A file merely named in braces is still
// encrypted, as any plain file is.
TEST_F(CliFolders, HiddenNameContainersAreNeverEncryptedTwice) {
  ASSERT_EQ(WithPassword({"-r", "--hide-names", "encrypt", "My Docs/sub dir"}).status, 0);
  const std::string guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  WriteFile(dir / guid, Reference(guid));
  const std::string braced = "a plain file named in braces, long enough to be verified as text\n";
  WriteFile(dir / "My Docs/{template}", braced);

  Result r = WithPassword({"encrypt", guid});
  EXPECT_EQ(r.status, 1) << r.err;  // nothing encrypted
  EXPECT_EQ(r.Log(), (Lines{"Skipping encryption of " + guid,
                            "0 encrypted, 1 skipped, 0 kept unverified, 0 failed"}));
  r = WithPassword({"-r", "encrypt", "My Docs"});
  EXPECT_EQ(r.status, 0) << r.err;
  const Lines log = r.Log();
  EXPECT_EQ(log.at(log.size() - 2), "3 files in the folders left as they are: encrypted already");
  EXPECT_EQ(log.back(), "3 encrypted, 0 skipped, 0 kept unverified, 0 failed");
  const auto after = Snapshot(dir / "My Docs");
  EXPECT_EQ(after.count("{template}.noext.sec"), 1u);
  for (const auto& [path, what] : after) {
    EXPECT_TRUE(path == "{template}.noext.sec" || !path.ends_with("}.noext.sec")) << path;
  }

  for (const std::string& target : {std::string("My Docs"), guid}) {
    r = WithPassword({"-r", "decrypt", target});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& line : r.Log()) EXPECT_EQ(line.find("probably wrong"), std::string::npos);
  }
  for (const auto& [path, bytes] : plain) EXPECT_EQ(ReadFile(dir / path), bytes) << path;
  EXPECT_EQ(Text(ReadFile(dir / "My Docs/{template}")), braced);
  EXPECT_EQ(ReadFile(dir / "archive.tar.gz"), Reference("archive.tar.gz.expected"));
}

// A container whose content is a container (a hidden-name container
// encrypted again, by an older run or another program) deciphers to random
// data by nature: it is written, and said to be a container, never withheld
// as a wrong password's noise. A hidden name inside that the same password
// reads proves the password, and the outer container goes.
TEST_F(Cli, AContainerThatDecryptsToAContainerIsWrittenAndSaidToBeOne) {
  const std::string guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  const std::string outer = guid + ".noext.sec";
  struct Case {
    const char* password;  // the outer container's; the inner one's is "correct horse"
    bool proven;
    int status;
  };
  for (const Case c : {Case{"correct horse", true, 0}, Case{"another password", false, 3}}) {
    SCOPED_TRACE(c.password);
    WriteFile(dir / "pw", std::string(c.password) + "\n");
    WriteFile(dir / outer, ref::Seal(c.password, Reference(guid), RandomBytes(128, 7)));
    const Result verified = WithPassword({"verify", outer});
    EXPECT_EQ(verified.Log().at(0), "Note: " + outer + " [" + guid +
                                        "] decrypts to an encrypted file (its name says so, and "
                                        "its content is random data): nothing in it proves the "
                                        "password right or wrong");
    const Result r = WithPassword({"decrypt", outer});
    EXPECT_EQ(ReadFile(dir / guid), Reference(guid));
    const Lines log = r.Log();
    const auto said = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.starts_with("Note: " + guid + " is itself an encrypted file");
    });
    EXPECT_NE(said, log.end()) << r.err;
    EXPECT_EQ(fs::exists(dir / outer), !c.proven);
    EXPECT_EQ(r.status, c.status) << r.err;
    fs::remove(dir / guid);
    fs::remove(dir / outer);
  }
}

// A link in a tree is left alone by policy: it is no failure, so a script
// can tell a complete run by the exit status.
TEST_F(CliFolders, ALinkInATreeIsNoFailure) {
  fs::create_symlink("a b.txt", dir / "My Docs/link");
  const Lines tail = {"1 symbolic link or special file in the folders left as they are"};
  for (const char* command : {"encrypt", "verify", "decrypt"}) {
    SCOPED_TRACE(command);
    const Result r = WithPassword({"-r", command, "My Docs"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Lines log = r.Log();
    EXPECT_EQ(
        std::count(log.begin(), log.end(), "Leaving My Docs/link alone: it is a symbolic link"), 1);
    EXPECT_EQ(log.at(log.size() - 2), tail[0]);
  }
  EXPECT_EQ(fs::read_symlink(dir / "My Docs/link"), "a b.txt");
  for (const auto& [path, bytes] : plain) EXPECT_EQ(ReadFile(dir / path), bytes) << path;
  // A link named on the command line is refused, as before.
  EXPECT_EQ(WithPassword({"decrypt", "My Docs/link"}).status, 1);
}

// A link named on the command line is that link however it is written: the
// slash that tab completion adds, or "/.", never leads the batch into the
// folder the link points to.
TEST_F(CliFolders, ANamedLinkIsALinkWithATrailingSlashToo) {
  fs::create_directory_symlink("My Docs", dir / "link");
  const auto before = Snapshot(dir.Path());
  const Lines commands[] = {
      {"-r", "encrypt"}, {"-r", "decrypt"}, {"-r", "verify"}, {"--yes", "-r", "shred"}};
  for (const auto& command : commands) {
    for (const char* written : {"link/", "link/.", "link/./", "link//"}) {
      SCOPED_TRACE(command.back() + " " + written);
      Lines args = command;
      args.push_back(written);
      const Result r = WithPassword(args);
      EXPECT_EQ(r.status, 1) << r.err;
      const Lines log = r.Log();
      EXPECT_EQ(std::count(log.begin(), log.end(), "Skipping symbolic link link"), 1) << r.err;
      EXPECT_EQ(Snapshot(dir.Path()), before) << r.err;
    }
  }
}

// "notes.txt/" names a folder: a file of that name is refused, as the system
// refuses it, never taken for the file it would be without the slash.
TEST_F(CliFolders, AFileNamedAsAFolderIsRefused) {
  WriteFile(dir / "notes.txt", "notes");
  const auto before = Snapshot(dir.Path());
  const Lines commands[] = {{"encrypt"}, {"-r", "encrypt"}, {"--yes", "shred"}};
  for (const auto& command : commands) {
    for (const char* written : {"notes.txt/", "notes.txt/."}) {
      SCOPED_TRACE(command.back() + " " + written);
      Lines args = command;
      args.push_back(written);
      const Result r = WithPassword(args);
      EXPECT_NE(r.status, 0) << r.err;
      EXPECT_EQ(Snapshot(dir.Path()), before) << r.err;
    }
  }
}

// Links inside pointing in and out, a named pipe and a folder nobody may
// read: each gets its line, the walk goes on past it, and nothing outside
// the folder is touched, by encryption or by deletion.
TEST_F(Cli, WhatIsNoRegularFileIsSkippedAndNothingOutsideIsTouched) {
  TempDir outside;
  WriteFile(outside / "target.txt", "outside text, not to be touched");
  fs::create_directories(outside / "folder");
  WriteFile(outside / "folder/inner.txt", "outside folder");
  fs::create_directories(dir / "t/locked");
  WriteFile(dir / "t/a.txt", "a to encrypt");
  WriteFile(dir / "t/z.txt", "z to encrypt");
  WriteFile(dir / "t/locked/inner.txt", "locked away");
  fs::create_symlink("a.txt", dir / "t/link-in");
  fs::create_symlink(outside / "target.txt", dir / "t/link-out");
  fs::create_symlink(outside / "folder", dir / "t/link-dir");
  ASSERT_EQ(mkfifo((dir / "t/fifo").c_str(), 0600), 0);
  ASSERT_EQ(chmod((dir / "t/locked").c_str(), 0), 0);
  const auto outsideBefore = Snapshot(outside.Path());

  enforcePermissions = true;
  Result r = WithPassword({"-r", "encrypt", "t"});
  if (r.status == 126) GTEST_SKIP() << "root cannot give up its file permission capabilities";
  // The folder it cannot read is the one failure.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.Log(), (Lines{
                         "In folder t",
                         "Encrypting a.gkg.sec [a.txt]",
                         "Leaving t/fifo alone: it is a named pipe",
                         "Leaving t/link-dir alone: it is a symbolic link",
                         "Leaving t/link-in alone: it is a symbolic link",
                         "Leaving t/link-out alone: it is a symbolic link",
                         "Skipping folder t/locked: it cannot be read (Permission denied)",
                         "Encrypting z.gkg.sec [z.txt]",
                         "4 symbolic links and special files in the folders left as they are",
                         "2 encrypted, 1 skipped, 0 kept unverified, 0 failed",
                     }));
  r = Run({"--yes", "-r", "shred", "t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.Log().at(r.Log().size() - 4), "Kept folder t: it is not empty");
  chmod((dir / "t/locked").c_str(), 0700);
  EXPECT_EQ(Snapshot(dir / "t"), (std::map<std::string, std::string>{
                                     {"fifo", "other"},
                                     {"link-dir", "link to " + (outside / "folder")},
                                     {"link-in", "link to a.txt"},
                                     {"link-out", "link to " + (outside / "target.txt")},
                                     {"locked", "folder"},
                                     {"locked/inner.txt", "locked away"},
                                 }));
  EXPECT_EQ(Snapshot(outside.Path()), outsideBefore);
}

// After a wrong password on a folder, files under 16 bytes (which nothing can
// verify) hold noise under their real names; the run with the right password
// ends with the real names holding the right content, and writes nothing
// beside them.
TEST_F(Cli, TheRightPasswordAfterAWrongOneLeavesTheRealNamesRight) {
  fs::create_directories(dir / "pins/sub");
  const std::map<std::string, std::string> files = {
      {"pins/bank.txt", "PIN 4711"}, {"pins/sub/door", "1234"}, {"pins/letter.txt", "Dear"}};
  for (const auto& [path, text] : files) WriteFile(dir / path, text);
  ASSERT_EQ(WithPassword({"-r", "encrypt", "pins"}).status, 0);
  WriteFile(dir / "wrong", "not the password\n");
  Result r = Run({"--password-file", "wrong", "-r", "decrypt", "pins"});
  EXPECT_EQ(r.status, 3) << r.err;
  for (const auto& [path, text] : files) EXPECT_NE(ReadFile(dir / path), ToBytes(text)) << path;
  r = WithPassword({"-r", "decrypt", "pins"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.Log().back(), "0 decrypted, 0 skipped, 3 kept unverified, 0 failed");
  for (const auto& [path, text] : files) EXPECT_EQ(ReadFile(dir / path), ToBytes(text)) << path;
  EXPECT_EQ(Snapshot(dir / "pins").size(), 7u);  // three files, their containers, the subfolder
}

TEST_F(CliFolders, ShredRemovesTheFoldersItEmptiesAfterOneQuestion) {
  WriteFile(dir / "extra.bin", "extra");
  auto [status, screen] =
      RunOnTerminal(dir.Path(), {"-r", "shred", "My Docs/", "extra.bin"}, {"n"}, "[y/N] ");
  EXPECT_EQ(status, 1);
  EXPECT_NE(screen.find("Do you realy want to delete My Docs plus 1 other items: 6 files, and "
                        "the folders left empty [y/N]"),
            std::string::npos)
      << screen;
  EXPECT_TRUE(fs::exists(dir / "My Docs/sub dir/deeper/x.bin"));

  const Result r = Run({"--yes", "-r", "shred", "My Docs/sub dir", "extra.bin"});
  EXPECT_EQ(r.status, 0) << r.err;
  const Lines log = r.Log();
  const Lines tail(log.end() - 5, log.end());
  EXPECT_EQ(tail, (Lines{"Securely Deleted extra.bin", "Removed folder My Docs/sub dir/deeper",
                         "Removed folder My Docs/sub dir", "3 files deleted",
                         "3 deleted, 0 skipped, 0 kept unverified, 0 failed"}));
  EXPECT_EQ(Snapshot(dir / "My Docs"),
            (std::map<std::string, std::string>{
                {"-dash", Text(plain["My Docs/-dash"])},
                {"a b.txt", Text(plain["My Docs/a b.txt"])},
                {"empty folder", "folder"},
                {"old.cqs.sec", Text(ReadFile(dir / "My Docs/old.cqs.sec"))},
            }));
}

// The password file in use is never taken up by the batch it unlocks,
// however it is met (walked, named, through a link, by descriptor): it is left
// as it is, with a log line, and counts neither as done nor as skipped.
TEST_F(CliFolders, ABatchLeavesThePasswordFileAlone) {
  const std::string pw = "My Docs/sub dir/.pw";
  const std::string inUse = "Leaving " + pw + " alone: it is the password file in use";
  struct Case {
    Lines args;
    std::string line;
    std::string summary;
  };
  const Case cases[] = {
      {{"--password-file", pw, "-r", "encrypt", "My Docs"},
       inUse,
       "4 encrypted, 0 skipped, 0 kept unverified, 0 failed"},
      {{"--password-fd", "3", "-r", "encrypt", "My Docs"},
       inUse,
       "4 encrypted, 0 skipped, 0 kept unverified, 0 failed"},
      {{"--password-file", "link to pw", "encrypt", pw, "My Docs/a b.txt"},
       inUse,
       "1 encrypted, 0 skipped, 0 kept unverified, 0 failed"},
      {{"--password-file", pw, "--yes", "-r", "shred", "My Docs"},
       "Leaving " + pw + " alone: it is the password file given",
       "5 deleted, 0 skipped, 0 kept unverified, 0 failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    fs::remove_all(dir / "My Docs");
    CliFolders::SetUp();
    WriteFile(dir / pw, "correct horse\n");
    fs::create_symlink(pw, dir / "link to pw");
    inherit = {{3, dir / pw}};
    const Result r = Run(c.args);
    fs::remove(dir / "link to pw");
    EXPECT_EQ(r.status, 0) << r.err;
    const Lines log = r.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), c.line), 1) << r.err;
    EXPECT_EQ(log.back(), c.summary);
    EXPECT_EQ(Text(ReadFile(dir / pw)), "correct horse\n");
  }
}

// SIGINT while a batch runs: the file in progress is finished, the batch
// stops before the next one, and the summary says how far it got. The log
// goes into a pipe that holds one page and is not read after the first
// file begins, so the program blocks long before the end, whatever the
// speed of the machine; the signal reaches it there.
TEST_F(Cli, InterruptStopsBetweenTwoFiles) {
  constexpr int kFiles = 300;
  fs::create_directories(dir / "many");
  for (int i = 0; i < kFiles; ++i) {
    WriteFile(dir / ("many/f" + std::to_string(1000 + i) + ".txt"), TextBytes(200 + i));
  }
  int log[2];
  ASSERT_EQ(pipe(log), 0);
  fcntl(log[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    dup2(open("/dev/null", O_RDWR), 0);
    dup2(open("/dev/null", O_RDWR), 1);
    dup2(log[1], 2);
    close(log[0]);
    execl(QUILLBOX_CLI, QUILLBOX_CLI, "--password-file", "pw", "-r", "encrypt", "many", nullptr);
    _exit(127);
  }
  close(log[1]);
  Result r;
  char buffer[4096];
  for (ssize_t n; r.err.find("Encrypting") == std::string::npos &&
                  (n = read(log[0], buffer, sizeof buffer)) > 0;) {
    r.err.append(buffer, static_cast<std::size_t>(n));
  }
  kill(pid, SIGINT);
  for (ssize_t n; (n = read(log[0], buffer, sizeof buffer)) > 0;) {
    r.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(log[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << r.err;
  EXPECT_EQ(WEXITSTATUS(status), 130);

  const Lines lines = r.Log();
  const auto done = std::count_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.starts_with("Encrypting"); });
  ASSERT_GT(done, 0);
  ASSERT_LT(done, kFiles);
  EXPECT_EQ(lines.back(),
            std::to_string(done) + " encrypted, 0 skipped, 0 kept unverified, 0 failed");
  EXPECT_EQ(lines[lines.size() - 2], "Interrupted: stopped after the file in progress; " +
                                         std::to_string(kFiles - done) +
                                         " files not reached, left as they are");
  // Every file is either whole or a complete container, and nothing else is there.
  int containers = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string stem = dir / ("many/f" + std::to_string(1000 + i));
    if (fs::exists(stem + ".gkg.sec")) {
      ++containers;
      EXPECT_FALSE(fs::exists(stem + ".txt"));
      EXPECT_EQ(ref::Open("correct horse", ReadFile(stem + ".gkg.sec")), TextBytes(200 + i));
    } else {
      EXPECT_EQ(ReadFile(stem + ".txt"), TextBytes(200 + i)) << stem;
    }
  }
  EXPECT_EQ(containers, done);
  EXPECT_EQ(Snapshot(dir / "many").size(), static_cast<std::size_t>(kFiles));
}

}  // namespace
