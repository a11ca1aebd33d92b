// Running quillbox-cli as a black box for the crash tests: in its own session
// with no terminal, with its own TMPDIR, optionally under the shim that numbers
// its file-system calls or killed after a delay, and reading what it leaves.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillbox::crash_points {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline const char* const kCli = QUILLBOX_CLI;
inline const char* const kShim = QUILLBOX_FS_SHIM;
inline const char* const kTemporaryMark = ".quillbox-incomplete-";
// A run that takes longer than this has hung.
inline constexpr auto kTimeout = std::chrono::seconds(60);

inline bool SlowTests() {
  const char* slow = std::getenv("QUILLBOX_SLOW_TESTS");
  return slow != nullptr && std::string(slow) == "1";
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline Lines Entries(const fs::path& folder) {
  Lines names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool IsTemporary(const std::string& name) {
  return name.find(kTemporaryMark) != std::string::npos;
}

// Every file below `folder` that is not a folder, as paths relative to it
// ("sub/name"), sorted.
inline Lines Files(const fs::path& folder) {
  Lines names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (!it->is_directory(error)) names.push_back(fs::relative(it->path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string BaseName(const std::string& path) {
  return fs::path(path).filename().string();
}

// ---- running the program ----

// ---- running the program ----

struct RunResult {
  int status = -1;                             // exit status when it exited
  int signal = 0;                              // the signal that ended it, if one did
  bool hung = false;                           // killed after kTimeout
  std::chrono::steady_clock::duration took{};  // from start to end
  std::string err;                             // standard error (the log)
  std::string Status() const {
    if (hung) return "hung";
    if (signal != 0) return std::string("killed by ") + sigabbrev_np(signal);
    return "exit " + std::to_string(status);
  }
};

struct Shim {
  std::string log;              // QB_SHIM_LOG
  std::string variable, value;  // e.g. QB_SHIM_KILL_AT=7
  std::string extraVariable, extraValue;
};

// Runs quillbox-cli in `folder` with TMPDIR set, in its own session with no
// terminal, under the shim when one is given, and waits at most kTimeout;
// with `killAfter`, sends it SIGKILL that long after the start.
inline RunResult RunCli(const fs::path& folder, const fs::path& tmpdir, const Lines& args,
                        const Shim* shim,
                        std::optional<std::chrono::steady_clock::duration> killAfter = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("LD_PRELOAD=") || entry.starts_with("QB_SHIM_") ||
        entry.starts_with("TMPDIR=") || entry.starts_with("ASAN_OPTIONS="))
      continue;
    env.push_back(entry);
  }
  env.push_back("TMPDIR=" + tmpdir.string());
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
  if (shim != nullptr) {
    env.push_back(std::string("LD_PRELOAD=") + kShim);
    if (!shim->log.empty()) env.push_back("QB_SHIM_LOG=" + shim->log);
    if (!shim->variable.empty()) env.push_back(shim->variable + "=" + shim->value);
    if (!shim->extraVariable.empty()) env.push_back(shim->extraVariable + "=" + shim->extraValue);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{kCli};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The log goes to a pipe, as it would to a terminal or a journal: writes
  // to a pipe are not counted, so the points are the file system's alone.
  int log[2];
  if (pipe2(log, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(log[1], 2);
    execve(kCli, argv.data(), envp.data());
    _exit(127);
  }
  close(log[1]);
  RunResult run;
  int status = 0;
  bool ended = false;
  const auto deadline = start + kTimeout;
  bool killed = false;
  for (;;) {
    int wait = 20;
    if (killAfter && !killed && !ended) {
      const auto left = start + *killAfter - std::chrono::steady_clock::now();
      if (left <= left.zero()) {
        kill(pid, SIGKILL);
        killed = true;
      } else {
        wait = static_cast<int>(
            std::min<long long>(wait, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
      }
    }
    pollfd ready{log[0], POLLIN, 0};
    if (poll(&ready, 1, wait) > 0) {
      char buffer[4096];
      const ssize_t got = read(log[0], buffer, sizeof buffer);
      if (got > 0) run.err.append(buffer, static_cast<std::size_t>(got));
      if (got == 0 && ended) break;
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (got > 0) continue;
    } else if (ended) {
      break;
    }
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    if (!ended && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.hung = ended = true;
    }
  }
  close(log[0]);
  run.took = std::chrono::steady_clock::now() - start;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace quillbox::crash_points
