// The window's command line: a document, files from a context menu, and
// words for what it cannot take.
#include "app/start_arguments.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "../support/process_memory.h"

namespace quillbox::app {
namespace {

using Kind = StartArguments::Kind;

struct Case {
  std::vector<std::string> args;
  Kind kind;
  std::vector<std::string> paths;
};

TEST(StartArguments, ReadsEachForm) {
  const Case cases[] = {
      {{}, Kind::Nothing, {}},
      {{"diary.sec"}, Kind::Document, {"diary.sec"}},
      {{"-"}, Kind::Document, {"-"}},
      {{"--", "-odd.sec"}, Kind::Document, {"-odd.sec"}},
      {{"--encrypt", "/a/report.pdf", "/a/photos"}, Kind::Files, {"/a/report.pdf", "/a/photos"}},
      // After the verb everything is a path, even what looks like an option.
      {{"--decrypt", "/a/x.sec", "--yes", "-r"}, Kind::Files, {"/a/x.sec", "--yes", "-r"}},
      {{"--decrypt", "--", "/a/x.sec", "--"}, Kind::Files, {"/a/x.sec", "--"}},
      {{"--help"}, Kind::Help, {}},
      {{"--version"}, Kind::Version, {}},
  };
  for (const Case& c : cases) {
    const StartArguments got = ParseStartArguments(c.args);
    EXPECT_EQ(got.kind, c.kind) << testing::PrintToString(c.args) << ": " << got.error;
    EXPECT_EQ(got.paths, c.paths) << testing::PrintToString(c.args);
  }
}

// The file manager's entry names the command, and the window keeps it: what
// the items hold decides only which of them the command leaves alone.
TEST(StartArguments, KeepsTheCommandTheFileManagerNamed) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--encrypt", "/a/x.sec"}, true},
      {{"--decrypt", "/a/report.pdf"}, false},
      {{"--encrypt", "--", "--decrypt"}, true},
      {{"--decrypt", "--encrypt"}, false},
  };
  for (const auto& [args, encrypt] : cases) {
    const StartArguments got = ParseStartArguments(args);
    EXPECT_EQ(got.kind, Kind::Files) << testing::PrintToString(args);
    EXPECT_EQ(got.encrypt, encrypt) << testing::PrintToString(args);
  }
}

TEST(StartArguments, RefusesWhatItCannotTakeWithAReason) {
  const std::vector<std::string> cases[] = {
      {"--encrypt"},                // no files
      {"--frobnicate"},             // unknown option
      {"a.sec", "b.sec"},           // two documents
      {"a.sec", "--encrypt", "b"},  // the verb after a document
      {"--help", "a.sec"},          // --help with more
      {"--", "--encrypt", "a"},     // two documents, the first named --encrypt
  };
  for (const auto& args : cases) {
    const StartArguments got = ParseStartArguments(args);
    EXPECT_EQ(got.kind, Kind::Error) << testing::PrintToString(args);
    EXPECT_FALSE(got.error.empty()) << testing::PrintToString(args);
  }
}

// Started as a file manager starts it, the window does not show the names
// it was given to other users for its whole life (it waits here with its
// question about them).
TEST(StartArguments, ProcessListShowsNoNames) {
  char folder[] = "/tmp/quillbox-start-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TMPDIR", folder, 1);
    if (chdir(folder) != 0) _exit(127);
    execl(QUILLBOX_WINDOW, QUILLBOX_WINDOW, "--encrypt", "Other-Secret-Name-Q2.txt", nullptr);
    _exit(127);
  }
  const std::string shown =
      quillbox::process_testing::CommandLineWithout(pid, QUILLBOX_WINDOW, "Secret");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(folder);
  const std::string expected = std::string(QUILLBOX_WINDOW) + '\0' + "--encrypt" + '\0';
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace quillbox::app
