// What seal and open, and a folder's encryption and decryption, leave in memory:
// the program's memory is read at its last moment (through ptrace's exit stop
// and /proc/PID/mem), and neither the text nor the password may be found
// there, in UTF-8 or UTF-16.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "../containers/test_support.h"
#include "../support/process_memory.h"

using namespace quillbox::containers::testing;
using quillbox::process_testing::MemoryScan;

namespace {

std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

struct Leftovers {
  int status = -1;
  bool scanned = false;
  std::size_t text = 0, password = 0;
  std::string textWhere, passwordWhere;  // the mappings and offsets of the copies
};

class CliMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QUILLBOX_SANITIZE_BUILD) {
      GTEST_SKIP() << "this build keeps AddressSanitizer's allocator, which does not wipe freed "
                      "blocks (it poisons them): what the release build leaves is tested there";
    }
    if (!quillbox::process_testing::CanReadOtherProcesses()) {
      GTEST_SKIP() << "reading the memory of quillbox-cli (non-dumpable) needs root; CI runs "
                      "as root";
    }
    // The needles' pieces: no whole copy of a line or the password exists in
    // this process, and the file names carry neither.
    textNeedle = scan.Add({"Qz7-memory", "-line "});
    passwordNeedle = scan.Add({"Pw-Distinct", "-Q9z-memory"});
    WriteFile(dir / "pw", std::string("Pw-Distinct") + "-Q9z-memory\n");
  }

  // Runs quillbox-cli with `args` in the test's folder, standard input from
  // `input`, and counts what it still holds as it ends.
  Leftovers Run(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{QUILLBOX_CLI, "--password-file", "pw"};
    argv.insert(argv.end(), args.begin(), args.end());
    Leftovers left;
    left.status = quillbox::process_testing::RunAndInspectAtExit(
        argv, dir.Path(), input, dir / "output", [&](pid_t pid) {
          std::vector<MemoryScan::Found> found;
          left.scanned = scan.Run(pid, found);
          if (!left.scanned) return;
          left.text = found[textNeedle].total();
          left.password = found[passwordNeedle].total();
          left.textWhere = found[textNeedle].Where();
          left.passwordWhere = found[passwordNeedle].Where();
        });
    return left;
  }

  MemoryScan scan;
  std::size_t textNeedle = 0, passwordNeedle = 0;
  TempDir dir;
};

// A 3,000-line text with Windows line breaks (so that seal makes a second
// copy as it normalises them), sealed from standard input and opened to
// standard output: nothing of it is left when either command ends. The text
// (about 60 KB) stays below the size the C library hands back to the system
// when freed, where it would vanish whether wiped or not.
TEST_F(CliMemory, SealAndOpenLeaveNoPlaintext) {
  {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      text += std::string("Qz7-memory") + "-line " + std::to_string(i) + "\r\n";
    }
    WriteFile(dir / "text", text);
  }
  const Leftovers sealed = Run({"seal", "-o", "doc.sec", "-"}, dir / "text");
  ASSERT_EQ(sealed.status, 0) << ReadText(dir / "output");
  ASSERT_TRUE(sealed.scanned);
  EXPECT_EQ(sealed.text, 0u) << sealed.textWhere;
  EXPECT_EQ(sealed.password, 0u) << sealed.passwordWhere;

  const Leftovers opened = Run({"open", "doc.sec"}, "/dev/null");
  ASSERT_EQ(opened.status, 0);
  ASSERT_TRUE(opened.scanned);
  EXPECT_EQ(opened.text, 0u) << opened.textWhere;
  EXPECT_EQ(opened.password, 0u) << opened.passwordWhere;
  // The text did go through: open wrote all of it.
  const std::string out = ReadText(dir / "output");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3000);
}

// A folder of small text files encrypted and decrypted: the files' own
// buffers (read-ahead, pending writes, the overwrite's copy buffer) are kept
// in the heap and wipe what they held themselves, so nothing of the text may
// be left when either command ends.
TEST_F(CliMemory, FolderEncryptAndDecryptLeaveNoPlaintext) {
  ASSERT_EQ(mkdir((dir / "docs").c_str(), 0700), 0);
  for (int file = 0; file < 4; ++file) {
    std::string text;
    for (int i = 0; i < 600; ++i) {
      text += std::string("Qz7-memory") + "-line " + std::to_string(file * 1000 + i) + "\n";
    }
    WriteFile(dir / ("docs/f" + std::to_string(file)), text);
  }
  const Leftovers encrypted = Run({"-r", "encrypt", "docs"}, "/dev/null");
  ASSERT_EQ(encrypted.status, 0) << ReadText(dir / "output");
  ASSERT_TRUE(encrypted.scanned);
  EXPECT_EQ(encrypted.text, 0u) << encrypted.textWhere;
  EXPECT_EQ(encrypted.password, 0u) << encrypted.passwordWhere;

  const Leftovers decrypted = Run({"-r", "decrypt", "docs"}, "/dev/null");
  ASSERT_EQ(decrypted.status, 0) << ReadText(dir / "output");
  ASSERT_TRUE(decrypted.scanned);
  EXPECT_EQ(decrypted.text, 0u) << decrypted.textWhere;
  EXPECT_EQ(decrypted.password, 0u) << decrypted.passwordWhere;
  // The text did go through both ways.
  const std::string back = ReadText(dir / "docs/f3");
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 600);
}

// The names given on the command line are not shown to other users while
// the command runs (here it waits for its standard input).
TEST(CliProcessList, ShowsTheCommandWithoutNames) {
  TempDir dir;
  WriteFile(dir / "Secret-Pw-Name-Q2", "password\n");
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    dup2(input[0], 0);
    close(input[1]);
    execl(QUILLBOX_CLI, QUILLBOX_CLI, "--password-file", "Secret-Pw-Name-Q2", "seal", "-o",
          "Other-Secret-Name-Q2.sec", "-", nullptr);
    _exit(127);
  }
  close(input[0]);
  const std::string shown =
      quillbox::process_testing::CommandLineWithout(pid, QUILLBOX_CLI, "Secret-");
  close(input[1]);  // an empty text: nothing is sealed
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string expected = std::string(QUILLBOX_CLI) + '\0' + "--password-file" + '\0' +
                               "seal" + '\0' + "-o" + '\0' + "-" + '\0';
  EXPECT_EQ(shown, expected);
}

}  // namespace
