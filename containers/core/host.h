// What the container operations need from the program that runs them, and
// how they report back: log lines and notes, the password and the options at
// the moment they are read, and progress. The window implements this, and so
// does the command-line companion. Documents do not pass through here: their
// text is a value that goes in and comes back (see session.h). Everything
// here is called on the one thread that runs the operations.
#pragma once

#include <cstdint>
#include <string>

namespace quillbox::containers {

class Host {
 public:
  virtual ~Host() = default;

  // One outcome message; the host adds the time of day and shows it.
  virtual void Log(const std::string& message) = 0;
  // A note about what an operation cannot promise on this storage (see
  // overwrite_reach.h); shown like any log line unless the host keeps notes
  // apart.
  virtual void Note(const std::string& message) { Log(message); }
  // True when the password field holds nothing but characters 0 to 32; the
  // host has then told the user.
  virtual bool PasswordMissing() = 0;
  // The password field's text at this moment, untrimmed, as UTF-8.
  virtual std::string Password() = 0;
  // The "Encrypt File Names" option at this moment.
  virtual bool EncryptFileNames() = 0;
  // Moves the progress display to done / total.
  virtual void ShowProgress(std::int64_t done, std::int64_t total) = 0;
};

}  // namespace quillbox::containers
