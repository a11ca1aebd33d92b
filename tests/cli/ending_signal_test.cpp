// quillbox-cli and the signals that end a run (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT): a batch finishes the file in hand, leaves no temporary file
// beside it or in the temporary folder, prints its summary and exits with
// 128 + the signal's number; a prompt puts the terminal's echo back.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_fixture.h"
#include "platform/file_system.h"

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

bool Echoes(int master) {
  termios now{};
  return tcgetattr(master, &now) == 0 && (now.c_lflag & ECHO) != 0;
}

// Runs the program on a pseudo-terminal and sends `signal` once it asks for
// the password (with the echo off). Returns the exit status (-1 when the
// signal killed it) and whether the terminal echoes again afterwards.
std::pair<int, bool> SignalAtThePrompt(const std::string& folder, const Lines& args, int signal) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    ExecCli(args);
  }
  WatchTerminal(master, "Password: ", 1, [&](std::size_t) { kill(pid, signal); });
  int status = 0;
  waitpid(pid, &status, 0);
  const bool echo = Echoes(master);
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

// Waits (up to ten seconds) until `done` holds; whether it came to hold.
template <typename Done>
bool AwaitState(Done done) {
  for (int i = 0; i < 10000 && !done(); ++i) usleep(1000);
  return done();
}

bool IsStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// Runs the program on a pseudo-terminal as a shell with job control does: in
// a process group of its own, in the terminal's foreground, under a parent in
// the same session (a stop signal stops only such a program). The i-th
// password prompt calls steps[i] with the program's process id and the
// terminal. Returns how the program ended (its exit status, or 128 + the
// signal that ended it) and whether the terminal echoes afterwards.
using Step = std::function<void(pid_t, int)>;
std::pair<int, bool> AtThePrompts(const std::string& folder, const Lines& args,
                                  const std::vector<Step>& steps) {
  int master = -1;
  const pid_t leader = forkpty(&master, nullptr, nullptr, nullptr);
  if (leader == 0) {
    const pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
      if (chdir(folder.c_str()) != 0) _exit(127);
      ExecCli(args);
    }
    int status = 0;
    waitpid(program, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  WatchTerminal(master, "assword: ", steps.size(),
                [&](std::size_t i) { steps[i](tcgetpgrp(master), master); });
  int status = 0;
  waitpid(leader, &status, 0);
  const bool echo = Echoes(master);
  close(master);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, echo};
}

// The other ways out of a prompt give the echo back too: Ctrl+C typed at the
// second prompt, a signal whose default ends the program, and a stop by
// Ctrl+Z, while stopped (and the echo goes off again when it continues).
TEST_F(Cli, EveryWayOutOfThePromptPutsTheEchoBack) {
  WriteFile(dir / "data.txt", "untouched");
  const auto type = [](const std::string& text) {
    return [text](pid_t, int master) { ASSERT_GT(write(master, text.data(), text.size()), 0); };
  };
  const auto send = [](int signal) { return [signal](pid_t pid, int) { kill(pid, signal); }; };
  bool echoWhileStopped = false, quietAfterwards = false;
  const Step stopAndGoOn = [&](pid_t pid, int master) {
    kill(pid, SIGTSTP);
    ASSERT_TRUE(AwaitState([&] { return IsStopped(pid); }));
    echoWhileStopped = Echoes(master);
    kill(pid, SIGCONT);
    quietAfterwards = AwaitState([&] { return !Echoes(master); });
    ASSERT_GT(write(master, "s3cret\n", 7), 0);
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    int status;
  };
  const Case cases[] = {
      {"Ctrl+C typed", {type("s3cret\n"), type("\x03")}, 128 + SIGINT},
      {"SIGUSR1", {send(SIGUSR1)}, 128 + SIGUSR1},
      {"SIGALRM", {send(SIGALRM)}, 128 + SIGALRM},
      {"Ctrl+Z", {stopAndGoOn, type("s3cret\n")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [status, echo] = AtThePrompts(dir.Path(), {"encrypt", "data.txt"}, c.steps);
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(echo);
  }
  EXPECT_TRUE(echoWhileStopped);
  EXPECT_TRUE(quietAfterwards);
  ASSERT_TRUE(quillbox::platform::EntryExists(dir / "data.gkg.sec"));
  EXPECT_EQ(ref::Open("s3cret", ReadFile(dir / "data.gkg.sec")), ToBytes("untouched"));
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
      ExecCli(args);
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

// A named pipe as the password file whose writer never comes: the program
// waits where an ending signal ends the wait, not in the open, which would
// resume after the signal and wait for ever.
TEST_F(Cli, EndingSignalWhileThePasswordPipeHasNoWriter) {
  WriteFile(dir / "data.txt", "untouched");
  ASSERT_EQ(mkfifo((dir / "pw-pipe").c_str(), 0600), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    dup2(open("/dev/null", O_RDWR), 1);
    dup2(open("/dev/null", O_RDWR), 2);
    alarm(30);  // what would wait for ever ends, and the status below says so
    ExecCli({"--password-file", "pw-pipe", "encrypt", "data.txt"});
  }
  // Once the program holds the pipe open it has its signals in hand.
  const std::string pipe = dir / "pw-pipe";
  const auto holdsPipe = [&] {
    std::error_code error;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      std::error_code unreadable;
      if (fs::read_symlink(e.path(), unreadable).string() == pipe) return true;
    }
    return false;
  };
  // Before the fix the open itself waits, so the pipe never shows as held;
  // the signal then goes in anyway and the watchdog ends the program.
  AwaitState(holdsPipe);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(dir.Names(), (Lines{"data.txt", "pw", "pw-pipe"}));
}

}  // namespace
