// The warning before a weak password typed at the terminal encrypts
// anything: given once, on the terminal, and the command still runs.
#include "cli_fixture.h"
#include "platform/file_system.h"

namespace quillbox::cli::testing {
namespace {

namespace ref = quillbox::containers::testing::reference;

constexpr const char* kWarning =
    "quillbox-cli: warning: This password is weak: it could be guessed";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(Cli, WeakTypedPasswordIsWarnedAboutOnceAndStillUsed) {
  struct Case {
    const char* password;
    std::size_t warnings;
  };
  for (const Case& c : {Case{"Tr0ub4dor&3", 1}, Case{"correct horse battery staple", 0}}) {
    WriteFile(dir / "data.txt", "typed");
    auto [status, screen] =
        RunOnTerminal(dir.Path(), {"encrypt", "data.txt"}, {c.password, c.password}, "assword: ");
    EXPECT_EQ(status, 0) << screen;
    EXPECT_EQ(Count(screen, kWarning), c.warnings) << screen;
    if (c.warnings > 0) {
      EXPECT_NE(screen.find("about 1 day by anyone who has one of its files"), std::string::npos)
          << screen;
      // Said before the work, not after it.
      EXPECT_LT(screen.find(kWarning), screen.find("Encrypting data.gkg.sec")) << screen;
    }
    EXPECT_EQ(screen.find(c.password), std::string::npos) << screen;
    EXPECT_EQ(ref::Open(c.password, ReadFile(dir / "data.gkg.sec")), ToBytes("typed"));
    std::remove((dir / "data.gkg.sec").c_str());
  }

  WriteFile(dir / "note.txt", "a note");
  auto [status, screen] =
      RunOnTerminal(dir.Path(), {"seal", "note.txt"}, {"qwerty123", "qwerty123"}, "assword: ");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_EQ(Count(screen, kWarning), 1u) << screen;
  EXPECT_TRUE(quillbox::platform::EntryExists(dir / "note.sec"));
}

// A password file is set up for scripted runs: no advice on every run, and
// decryption never judges the password it is given.
TEST_F(Cli, PasswordFromAFileIsNotJudged) {
  WriteFile(dir / "data.txt", "from a file");
  Result r = WithPassword({"encrypt", "data.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  r = WithPassword({"decrypt", "data.gkg.sec"});
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillbox::cli::testing
