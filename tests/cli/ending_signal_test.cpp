// quillbox-cli and the signals that end a run (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT): a batch finishes the file in hand, leaves no temporary file
// beside it or in the temporary folder, prints its summary and exits with
// 128 + the signal's number; a prompt puts the terminal's echo back.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>

#include "cli_fixture.h"

namespace ref = quillbox::containers::testing::reference;
namespace fs = std::filesystem;
using namespace quillbox::cli::testing;

namespace {

constexpr std::size_t kBig = 20u << 20;

// The process holds an output open in `folder`: a file without a name there
// (its descriptor reads "/folder/#123 (deleted)"), or one under a temporary
// name.
bool HoldsOutputIn(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& e : fs::directory_iterator(fds, error)) {
    std::error_code unreadable;
    const std::string target = fs::read_symlink(e.path(), unreadable).string();
    if (unreadable || !target.starts_with(folder + "/")) continue;
    if (target.ends_with("(deleted)") ||
        target.find(".quillbox-incomplete-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Fills the pipe that `fd` writes to, so that the next write blocks until
// the other end is read. Returns how many bytes it took.
std::size_t FillPipe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::size_t filled = 0;
  while (write(fd, "#", 1) == 1) ++filled;
  fcntl(fd, F_SETFL, flags);
  return filled;
}

struct SignalCase {
  int signal;
  const char* command;
  const char* reason;  // how the log names the stop
};

// Three 20 MiB files, the signal sent while the first is in hand: its
// output is open, and the program is held on its
// next log line by a full pipe, so the signal always lands inside that file
// whatever the speed of the machine.
TEST_F(Cli, EndingSignalsFinishTheFileInHandAndLeaveNoTemporaryFile) {
  const SignalCase cases[] = {
      {SIGTERM, "encrypt", "Interrupted by SIGTERM"},
      {SIGHUP, "decrypt", "Interrupted by SIGHUP"},
      {SIGQUIT, "encrypt", "Interrupted by SIGQUIT"},
      {SIGINT, "decrypt", "Interrupted"},
  };
  const Lines plain = {"big1.txt", "big2.txt", "big3.txt"};
  const Lines sealed = {"big1.gkg.sec", "big2.gkg.sec", "big3.gkg.sec"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const bool encrypt = std::string(c.command) == "encrypt";
    TempDir work, staging;
    WriteFile(work / "pw", "correct horse\n");
    for (int i = 0; i < 3; ++i) {
      const Bytes text = TextBytes(kBig + static_cast<std::size_t>(i));
      if (encrypt) {
        WriteFile(work / plain[i], text);
      } else {
        WriteFile(work / sealed[i], ref::Seal("correct horse", text, RandomBytes(128, i)));
      }
    }
    const std::map<std::string, Bytes> before = [&] {
      std::map<std::string, Bytes> files;
      for (const auto& name : work.Names()) files[name] = ReadFile(work / name);
      return files;
    }();

    int log[2];
    ASSERT_EQ(pipe(log), 0);
    fcntl(log[1], F_SETPIPE_SZ, 4096);
    const std::size_t filled = FillPipe(log[1]);
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (chdir(work.Path().c_str()) != 0) _exit(127);
      unsetenv("TEMP");
      unsetenv("TMP");
      setenv("TMPDIR", staging.Path().c_str(), 1);
      dup2(open("/dev/null", O_RDWR), 0);
      dup2(open("/dev/null", O_RDWR), 1);
      dup2(log[1], 2);
      close(log[0]);
      const Lines& files = encrypt ? plain : sealed;
      execl(QUILLBOX_CLI, QUILLBOX_CLI, "--password-file", "pw", c.command, files[0].c_str(),
            files[1].c_str(), files[2].c_str(), nullptr);
      _exit(127);
    }
    close(log[1]);
    bool ended = false;
    while (!HoldsOutputIn(pid, fs::canonical(work.Path()).string())) {
      ended = waitpid(pid, nullptr, WNOHANG) == pid;
      if (ended) break;
      usleep(1000);
    }
    ASSERT_FALSE(ended) << "the program ended before its first output appeared";
    kill(pid, c.signal);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(log[0], buffer, sizeof buffer)) > 0;) {
      err.append(buffer, static_cast<std::size_t>(n));
    }
    close(log[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.err = err.substr(filled);
    ASSERT_TRUE(WIFEXITED(status)) << r.err;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);

    const Lines lines = r.Log();
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines.back(), std::string(encrypt ? "1 encrypted" : "1 decrypted") +
                                ", 0 skipped, 0 kept unverified, 0 failed");
    EXPECT_EQ(lines[lines.size() - 2], std::string(c.reason) +
                                           ": stopped after the file in progress; 2 files not "
                                           "reached, left as they are");
    // The first file went all the way, the others are as they were, and
    // nothing else is there, here or in the temporary folder.
    Lines expected = {"big1.txt", "pw"};
    if (encrypt) {
      expected = {"big1.gkg.sec", "big2.txt", "big3.txt", "pw"};
      EXPECT_EQ(ref::Open("correct horse", ReadFile(work / "big1.gkg.sec")), TextBytes(kBig));
    } else {
      expected = {"big1.txt", "big2.gkg.sec", "big3.gkg.sec", "pw"};
      EXPECT_EQ(ReadFile(work / "big1.txt"), TextBytes(kBig));
    }
    EXPECT_EQ(work.Names(), expected);
    for (const auto& name : {"big2", "big3"}) {
      const std::string file = std::string(name) + (encrypt ? ".txt" : ".gkg.sec");
      EXPECT_TRUE(ReadFile(work / file) == before.at(file)) << file;
    }
    EXPECT_EQ(staging.Names(), Lines{});
  }
}

// Runs the program on a pseudo-terminal and sends `signal` once it asks for
// the password (with the echo off). Returns the exit status (-1 when the
// signal killed it) and whether the terminal echoes again afterwards.
std::pair<int, bool> SignalAtThePrompt(const std::string& folder, const Lines& args, int signal) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(QUILLBOX_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLBOX_CLI, argv.data());
    _exit(127);
  }
  std::string screen;
  bool sent = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    screen.append(buffer, static_cast<std::size_t>(n));
    if (!sent && screen.find("Password: ") != std::string::npos) {
      kill(pid, signal);
      sent = true;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  termios after{};
  const bool echo = tcgetattr(master, &after) == 0 && (after.c_lflag & ECHO) != 0;
  close(master);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, echo};
}

TEST_F(Cli, EndingSignalAtThePasswordPromptPutsTheEchoBack) {
  WriteFile(dir / "data.txt", "untouched");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const auto [status, echo] = SignalAtThePrompt(dir.Path(), {"encrypt", "data.txt"}, signal);
    EXPECT_EQ(status, 128 + signal);
    EXPECT_TRUE(echo);
    EXPECT_EQ(dir.Names(), (Lines{"data.txt", "pw"}));
  }
}

// A signal while the program waits on a pipe that stays open (a password
// or a text still to come) ends the wait, where a resumed read would wait for
// ever: nothing is written, and the status says which signal it was.
TEST_F(Cli, EndingSignalWhileWaitingOnAPipe) {
  WriteFile(dir / "data.txt", "untouched");
  const Lines cases[] = {
      {"--password-fd", "0", "encrypt", "data.txt"},
      {"--password-file", "pw", "seal", "-o", "typed.sec", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[2]);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (chdir(dir.Path().c_str()) != 0) _exit(127);
      dup2(input[0], 0);
      close(input[1]);
      dup2(open("/dev/null", O_RDWR), 1);
      dup2(open("/dev/null", O_RDWR), 2);
      std::vector<char*> argv{const_cast<char*>(QUILLBOX_CLI)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QUILLBOX_CLI, argv.data());
      _exit(127);
    }
    close(input[0]);
    // Once the program has taken these bytes it is running and waits for more.
    ASSERT_EQ(write(input[1], "correct", 7), 7);
    for (int left = 7; left > 0; usleep(1000)) ioctl(input[1], FIONREAD, &left);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(input[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(dir.Names(), (Lines{"data.txt", "pw"}));
  }
}

}  // namespace
