#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "cli/interrupt.h"
#include "platform/escaped_text.h"
#include "platform/secure_zero.h"

namespace quillbox::cli {
namespace {

// The terminal, open for one question: /dev/tty, or a descriptor the caller
// holds (not closed here).
class Tty {
 public:
  Tty() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)), owned_(true) {}
  explicit Tty(int fd) : fd_(fd), owned_(false) {}
  ~Tty() {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  bool Open() const { return fd_ >= 0; }

  // A descriptor handed over for reading may not take writing; the prompt
  // then goes to standard error.
  void Write(const std::string& text) const {
    if (::write(fd_, text.data(), text.size()) >= 0) return;
    if (::write(STDERR_FILENO, text.data(), text.size()) < 0) return;
  }
  // One line without its line break; nothing when an ending signal came
  // first.
  std::optional<std::string> ReadLine() const {
    std::string line;
    char c = 0;
    bool signalled = false;
    for (;;) {
      if (!WaitForInput(fd_)) {
        signalled = true;
        break;
      }
      const ssize_t n = ::read(fd_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1 || c == '\n') break;
      line += c;
    }
    platform::secure_zero(&c, 1);
    if (signalled) {
      platform::secure_zero(line);
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  int Descriptor() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

// While a secret is typed the terminal does not echo, and every way out puts
// the echo back: leaving the scope (a return or an exception), the ending
// signals (they only set a flag, and the read returns), a stop (Ctrl+Z:
// the echo comes back while stopped and goes again on continuing), and a
// signal whose default ends the process (the echo comes back, then the
// signal ends it as it would have). Only SIGKILL cannot be met.
//
// The handlers reach the terminal through these, set before they are
// installed; tcsetattr, sigaction, sigprocmask and raise may all be called
// from a handler.
int quietFd = -1;
termios echoing{}, quiet{};

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kFatalSignals[] = {SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGXFSZ, SIGPOLL, SIGABRT, SIGBUS,    SIGFPE,
                                 SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP, SIGSTKFLT};

void Install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

// Delivers `signal` again with its default action, unblocked.
void RaiseByDefault(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
}

extern "C" void OnStopAtPrompt(int signal) {
  const int savedErrno = errno;
  ::tcsetattr(quietFd, TCSANOW, &echoing);
  RaiseByDefault(signal);  // stops here until SIGCONT
  Install(signal, OnStopAtPrompt, nullptr);
  ::tcsetattr(quietFd, TCSANOW, &quiet);
  errno = savedErrno;
}

extern "C" void OnFatalAtPrompt(int signal) {
  ::tcsetattr(quietFd, TCSANOW, &echoing);
  RaiseByDefault(signal);
}

class EchoOff {
 public:
  explicit EchoOff(int fd) {
    if (::tcgetattr(fd, &echoing) != 0) return;
    quiet = echoing;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quietFd = fd;
    active_ = true;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      InstallUnlessIgnored(kStopSignals[i], OnStopAtPrompt, stops_[i]);
    }
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
      InstallUnlessIgnored(kFatalSignals[i], OnFatalAtPrompt, fatal_[i]);
    }
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (!active_) return;
    ::tcsetattr(quietFd, TCSAFLUSH, &echoing);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], &stops_[i], nullptr);
    }
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
      sigaction(kFatalSignals[i], &fatal_[i], nullptr);
    }
    quietFd = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  // A signal ignored (or handled) by whoever started the program stays as it
  // was: SIGTTOU ignored by a shell without job control, SIGPIPE ignored.
  static void InstallUnlessIgnored(int signal, void (*handler)(int), struct sigaction& previous) {
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_DFL) return;
    Install(signal, handler, nullptr);
  }

  bool active_ = false;
  struct sigaction stops_[std::size(kStopSignals)]{};
  struct sigaction fatal_[std::size(kFatalSignals)]{};
};

std::optional<std::string> ReadSecretLineOn(const Tty& tty, const std::string& prompt) {
  std::optional<std::string> line;
  {
    const EchoOff quietly(tty.Descriptor());
    tty.Write(prompt);
    line = tty.ReadLine();
  }
  tty.Write("\n");
  return line;
}

}  // namespace

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  Tty tty;
  if (!tty.Open()) return std::nullopt;
  return ReadSecretLineOn(tty, prompt);
}

std::optional<std::string> ReadSecretLine(int fd, const std::string& prompt) {
  const Tty tty(fd);
  return ReadSecretLineOn(tty, prompt);
}

std::optional<bool> AskYesNo(const std::string& question) {
  Tty tty;
  if (!tty.Open()) return std::nullopt;
  // The question names files, and a name may hold anything but "/".
  tty.Write(platform::Escaped(question) + " [y/N] ");
  const auto answer = tty.ReadLine();
  if (!answer) return std::nullopt;
  return *answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes";
}

}  // namespace quillbox::cli
