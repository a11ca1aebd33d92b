// The harness of the quillbox-cli tests: the real binary run in a fresh
// session without a terminal (or on a pseudo-terminal), with its files,
// streams and exit status captured.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/securebits.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "../containers/test_support.h"

namespace quillbox::cli::testing {

using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

// Replaces this (forked) process with quillbox-cli run with `args`.
[[noreturn]] inline void ExecCli(const Lines& args) {
  std::vector<char*> argv{const_cast<char*>(QUILLBOX_CLI)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(QUILLBOX_CLI, argv.data());
  _exit(127);
}

struct Result {
  int status = -1;
  std::string out, err;
  // The messages of the log lines, each checked for the time stamp.
  Lines Log() const {
    Lines messages;
    std::istringstream lines(err);
    const std::regex stamped("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9] - (.*)");
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
      const std::string message =
          std::regex_match(line, m, stamped) ? m[2].str() : "UNSTAMPED " + line;
      if (!IsStorageNote(message)) messages.push_back(message);
    }
    return messages;
  }
  // Whether an overwrite reaches old data depends on the storage under the
  // test's folder (a tmpfs or a solid-state /tmp); those notes are tested with
  // the containers and left out here.
  static bool IsStorageNote(const std::string& message) {
    return message.starts_with("Note: ") &&
           (message.find("overwriting cannot reach") != std::string::npos ||
            message.find("may not reach") != std::string::npos ||
            message.find("the drive may keep old copies") != std::string::npos);
  }
};

class Cli : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir / "pw", "correct horse\n"); }

  // Runs quillbox-cli in `dir` with no controlling terminal.
  Result Run(const Lines& args, const std::string& input = "") {
    WriteFile(io / "in", input);
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (chdir(dir.Path().c_str()) != 0) _exit(127);
      dup2(open((io / "in").c_str(), O_RDONLY), 0);
      const std::string out = stdoutTo.empty() || stdoutTo == kClosed ? io / "out" : stdoutTo;
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      for (const auto& [fd, path] : inherit) dup2(open(path.c_str(), O_RDONLY), fd);
      if (stdoutTo == kClosed) close(1);
      if (enforcePermissions && !DropRootPrivileges()) _exit(126);
      // A program that would wait for ever is ended, and the test fails on
      // its status instead of hanging.
      if (watchdogSeconds > 0) alarm(watchdogSeconds);
      ExecCli(args);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes out = ReadFile(io / "out"), err = ReadFile(io / "err");
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
  }
  Result WithPassword(Lines args, const std::string& input = "") {
    args.insert(args.begin(), {"--password-file", "pw"});
    return Run(args, input);
  }

  // Where standard output goes: empty for a file the result holds, kClosed
  // for no descriptor at all, else that path (/dev/full).
  static constexpr const char* kClosed = "closed";
  std::string stdoutTo;
  unsigned watchdogSeconds = 0;
  // Files the program inherits open for reading: descriptor number, path.
  std::vector<std::pair<int, std::string>> inherit;
  // Root runs the program without the capabilities that bypass file
  // permissions (exit status 126 when they cannot be given up).
  bool enforcePermissions = false;
  TempDir dir, io;

 private:
  // Makes root's execve keep no capabilities, so that the program meets file
  // permissions as any other user would.
  static bool DropRootPrivileges() {
    if (geteuid() != 0) return true;
    return prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) == 0;
  }
};

const char* const kFixtures = QUILLBOX_FIXTURES;

// Reads what the terminal `master` shows until the program closes it (or
// shows nothing for ten seconds), calling onPrompt(i) when `prompt` appears
// for the i-th time, for the first `prompts` times. Returns the screen.
template <typename OnPrompt>
std::string WatchTerminal(int master, const std::string& prompt, std::size_t prompts,
                          OnPrompt onPrompt) {
  std::string screen;
  std::size_t seen = 0, searchFrom = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    screen.append(buffer, static_cast<std::size_t>(n));
    const auto at = screen.find(prompt, searchFrom);
    if (at != std::string::npos && seen < prompts) {
      searchFrom = at + prompt.size();
      onPrompt(seen++);
    }
  }
  return screen;
}

// Runs quillbox-cli on a pseudo-terminal, typing `replies` one by one as the
// prompts ending in `prompt` appear. Returns the exit status and what the
// terminal showed.
inline std::pair<int, std::string> RunOnTerminal(const std::string& folder, const Lines& args,
                                                 const Lines& replies, const std::string& prompt) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    ExecCli(args);
  }
  const std::string screen =
      WatchTerminal(master, prompt, replies.size(), [&](std::size_t answered) {
        const std::string line = replies[answered] + "\n";
        if (write(master, line.data(), line.size()) < 0) return;
      });
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, screen};
}

// Everything under `root` (links not followed): relative path -> what it is.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = e.path().lexically_relative(root);
    if (e.is_symlink()) {
      found[path] = "link to " + std::filesystem::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      const Bytes bytes = ReadFile(e.path());
      found[path] = std::string(bytes.begin(), bytes.end());
    } else {
      found[path] = e.is_directory() ? "folder" : "other";
    }
  }
  return found;
}

}  // namespace quillbox::cli::testing
