#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "cli/interrupt.h"
#include "platform/secure_zero.h"

namespace quillbox::cli {
namespace {

// The terminal, open for one question.
class Tty {
 public:
  Tty() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {}
  ~Tty() {
    if (fd_ >= 0) ::close(fd_);
  }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  bool Open() const { return fd_ >= 0; }

  void Write(const std::string& text) const {
    if (::write(fd_, text.data(), text.size()) < 0) return;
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
      if (::read(fd_, &c, 1) != 1 || c == '\n') break;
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
};

}  // namespace

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  Tty tty;
  if (!tty.Open()) return std::nullopt;
  termios saved{};
  const bool isTerminal = ::tcgetattr(tty.Descriptor(), &saved) == 0;
  if (isTerminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(tty.Descriptor(), TCSAFLUSH, &quiet);
  }
  tty.Write(prompt);
  // The echo comes back however the line ends, a signal included.
  auto line = tty.ReadLine();
  if (isTerminal) ::tcsetattr(tty.Descriptor(), TCSAFLUSH, &saved);
  tty.Write("\n");
  return line;
}

std::optional<bool> AskYesNo(const std::string& question) {
  Tty tty;
  if (!tty.Open()) return std::nullopt;
  tty.Write(question + " [y/N] ");
  const auto answer = tty.ReadLine();
  if (!answer) return std::nullopt;
  return *answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes";
}

}  // namespace quillbox::cli
