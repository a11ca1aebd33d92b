// Counting what a process still holds: every readable mapping of a running
// process is read through /proc/PID/mem and searched for the given texts, in
// UTF-8 and in UTF-16 (the toolkit's strings). The search's own needles and
// buffer live in one private mapping that is left out, so a process can scan
// itself without counting its search.
//
// Reading another process's memory needs root when that process has made
// itself non-dumpable (both programs do at start); CanReadOtherProcesses says
// whether this run can.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox::process_testing {

inline bool CanReadOtherProcesses() {
  return geteuid() == 0;
}

class MemoryScan {
 public:
  // The needles are given in pieces, joined only inside the scan's own
  // mapping: no whole copy of them exists anywhere else in this process.
  MemoryScan() {
    void* area =
        mmap(nullptr, kAreaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    area_ = area == MAP_FAILED ? nullptr : static_cast<char*>(area);
  }
  ~MemoryScan() {
    if (area_ != nullptr) munmap(area_, kAreaSize);
  }
  MemoryScan(const MemoryScan&) = delete;
  MemoryScan& operator=(const MemoryScan&) = delete;

  // Adds a needle (the pieces joined) in UTF-8 and, for ASCII text, UTF-16LE;
  // returns its index for Count.
  std::size_t Add(std::initializer_list<std::string_view> pieces) {
    Needle needle;
    needle.utf8 = Append(pieces, false);
    needle.utf16 = Append(pieces, true);
    needles_.push_back(needle);
    return needles_.size() - 1;
  }

  struct Found {
    std::size_t utf8 = 0, utf16 = 0;
    // Where the first copies lie: the mapping's line in /proc/PID/maps, the
    // copy's offset from the mapping's start and from its end (a stack
    // grows down from its end), and what the mapping probably is.
    std::vector<std::string> places;
    std::size_t total() const { return utf8 + utf16; }
    std::string Where() const {
      std::string text;
      for (const auto& place : places) text += "\n  " + place;
      return text;
    }
  };

  // Counts each needle's copies in every readable mapping of `pid`; false
  // when the memory cannot be read at all.
  bool Run(pid_t pid, std::vector<Found>& found) const {
    found.assign(needles_.size(), {});
    if (area_ == nullptr) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    const int mem = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) return false;
    std::ifstream maps(proc + "/maps");
    const auto own = reinterpret_cast<std::uintptr_t>(area_);
    bool readAny = false;
    std::uintptr_t guardEnd = 0;  // where the last inaccessible mapping ended
    for (std::string line; std::getline(maps, line);) {
      std::istringstream fields(line);
      std::uintptr_t from = 0, to = 0;
      char dash = 0;
      std::string permissions, offset, device, inode, name;
      fields >> std::hex >> from >> dash >> to >> permissions >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      if (permissions.empty() || permissions[0] != 'r') {
        if (permissions == "---p") guardEnd = to;
        continue;
      }
      if (line.find("[vvar]") != std::string::npos) continue;
      const Mapping mapping{line, from, to, Kind(name, from == guardEnd)};
      // The kernel may merge the scan's own mapping with its neighbours.
      if (pid == getpid() && from < own + kAreaSize && own < to) {
        if (from < own) readAny |= Scan(mem, mapping, from, own, found);
        if (own + kAreaSize < to) readAny |= Scan(mem, mapping, own + kAreaSize, to, found);
        continue;
      }
      readAny |= Scan(mem, mapping, from, to, found);
    }
    close(mem);
    return readAny;
  }

 private:
  static constexpr std::size_t kAreaSize = 4 << 20;
  static constexpr std::size_t kChunk = 1 << 20;
  struct Part {
    const char* data = nullptr;
    std::size_t size = 0;
  };
  struct Needle {
    Part utf8, utf16;
  };
  struct Mapping {
    std::string line;
    std::uintptr_t from = 0, to = 0;
    const char* kind = "";
  };
  static constexpr std::size_t kPlacesKept = 8;

  // Anonymous memory right above an inaccessible guard mapping is a thread's
  // stack (the C library keeps a joined thread's stack for the next thread).
  static const char* Kind(const std::string& name, bool afterGuard) {
    if (name == "[heap]") return "the heap";
    if (name == "[stack]") return "the main thread's stack";
    if (!name.empty()) return "a named mapping";
    return afterGuard ? "a thread's stack (anonymous, above a guard page)"
                      : "anonymous memory (a large block, locked pages, an arena)";
  }

  Part Append(std::initializer_list<std::string_view> pieces, bool wide) {
    Part part{area_ + kChunk + used_, 0};
    for (const auto piece : pieces) {
      for (const char c : piece) {
        area_[kChunk + used_++] = c;
        if (wide) area_[kChunk + used_++] = 0;
      }
    }
    part.size = static_cast<std::size_t>(area_ + kChunk + used_ - part.data);
    return part;
  }

  // Reads [from, to) in chunks that overlap by the longest needle, so that a
  // copy across a chunk's end is found once.
  bool Scan(int mem, const Mapping& mapping, std::uintptr_t from, std::uintptr_t to,
            std::vector<Found>& found) const {
    std::size_t longest = 1;
    for (const auto& n : needles_) longest = std::max(longest, n.utf16.size);
    char* buffer = area_;
    bool readAny = false;
    for (std::uintptr_t at = from; at < to;) {
      const std::size_t want = std::min<std::uintptr_t>(kChunk, to - at);
      const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
      if (got <= 0) return readAny;
      readAny = true;
      const std::string_view chunk(buffer, static_cast<std::size_t>(got));
      for (std::size_t i = 0; i < needles_.size(); ++i) {
        found[i].utf8 += CountIn(chunk, needles_[i].utf8, mapping, at, to, longest, found[i]);
        found[i].utf16 += CountIn(chunk, needles_[i].utf16, mapping, at, to, longest, found[i]);
      }
      if (static_cast<std::size_t>(got) < want || at + want >= to) break;
      at += want - (longest - 1);
    }
    return readAny;
  }

  // Copies that start in the part of the chunk that the next chunk does not
  // read again.
  static std::size_t CountIn(std::string_view chunk, Part needle, const Mapping& mapping,
                             std::uintptr_t at, std::uintptr_t to, std::size_t longest,
                             Found& found) {
    const std::string_view what(needle.data, needle.size);
    const bool last = at + chunk.size() >= to;
    const std::size_t ownEnd = last ? chunk.size() : chunk.size() - (longest - 1);
    std::size_t count = 0;
    for (auto pos = chunk.find(what); pos != std::string_view::npos && pos < ownEnd;
         pos = chunk.find(what, pos + 1)) {
      ++count;
      if (found.places.size() < kPlacesKept) {
        const std::uintptr_t address = at + pos;
        std::ostringstream place;
        place << mapping.kind << ": " << mapping.line << std::hex << " at +0x"
              << address - mapping.from << ", 0x" << mapping.to - address << " below its end"
              << (needle.size > 0 && needle.data[1] == 0 ? " (UTF-16)" : "");
        found.places.push_back(place.str());
      }
    }
    return count;
  }

  char* area_ = nullptr;
  std::size_t used_ = 0;
  std::vector<Needle> needles_;
};

// Runs `argv` (stdin from `input`, stdout and stderr to `output`) under
// ptrace and calls `atExit(pid)` at its last moment: after the program ended
// (main returned or exit was called, every destructor run) and before the
// kernel takes its memory away. Returns the exit status, -1 when it did not
// exit normally.
inline int RunAndInspectAtExit(const std::vector<std::string>& argv, const std::string& folder,
                               const std::string& input, const std::string& output,
                               const std::function<void(pid_t)>& atExit) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(open(input.c_str(), O_RDONLY), 0);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at the exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  for (;;) {
    if (waitpid(pid, &status, 0) < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -1;
    long signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      atExit(pid);
    } else if (WIFSTOPPED(status)) {
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
  }
}

// What the process list shows as the command line of `pid`, once it runs
// `program` and no longer shows `hidden` (waiting up to 20 seconds for that):
// the arguments, each ended by its zero byte, without the zero bytes that
// fill the rest of the argument memory.
inline std::string CommandLineWithout(pid_t pid, const std::string& program,
                                      const std::string& hidden) {
  std::string shown;
  for (int tries = 0; tries < 200; ++tries) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    shown.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (shown.starts_with(program) && shown.find(hidden) == std::string::npos) break;
    usleep(100000);
  }
  while (!shown.empty() && shown.back() == '\0') shown.pop_back();
  return shown.empty() ? shown : shown + '\0';
}

}  // namespace quillbox::process_testing
