// Shared helpers of the container tests: a temporary folder, whole-file I/O,
// a host that records what the operations report, an independent path to
// the container formats through OpenSSL, and ways to make files unreadable,
// locked or read-only even when the tests run as root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "containers/core/host.h"

namespace quillbox::containers::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
Bytes RandomBytes(std::size_t size, unsigned seed);
// Numbered lines of text: a plaintext that does not look like noise.
Bytes TextBytes(std::size_t size);

// How many threads the process runs now.
std::size_t ThreadCount();

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
inline void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, ToBytes(text));
}
// A private copy of a reference file, safe to open while other test programs
// open the same reference.
std::string FixturePath(const std::string& name);
Bytes Fixture(const std::string& name);

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// Records every call; answers with what the test set.
class RecordingHost : public Host {
 public:
  void Log(const std::string& message) override;
  // Kept apart from the log, so that the log reads the same on any storage.
  void Note(const std::string& message) override {
    notes.push_back(message);
    if (onNote) onNote(message);
  }
  bool PasswordMissing() override;
  std::string Password() override { return password; }
  bool EncryptFileNames() override { return hideNames; }
  void ShowProgress(std::int64_t done, std::int64_t total) override;

  std::string password = "correct horse";
  bool hideNames = false;
  std::vector<std::string> log;
  std::vector<std::string> notes;
  std::function<void(const std::string&)> onNote;              // runs as each note arrives
  std::function<void(const std::string&)> onLog;               // runs as each line arrives
  std::function<void(std::int64_t, std::int64_t)> onProgress;  // runs on each report
  int passwordMissingCalls = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

// The container formats written independently of the code under test, over
// OpenSSL: PBKDF2-HMAC-SHA-256 of the upper-case hex salt text, SHA-256 of
// that as AES-256 key, CBC from the encryption of a zero block, and a last
// partial block XORed with the encryption of the last ciphertext block.
namespace reference {
Bytes ContainerKey(const std::string& password, const Bytes& salt);
Bytes NameKey(const std::string& password, const Bytes& nonce);
Bytes Cbc(bool encrypt, const Bytes& key, const Bytes& data);
Bytes Seal(const std::string& password, const Bytes& plain, const Bytes& salt);
Bytes Open(const std::string& password, const Bytes& container);  // no name trailer
// ciphertext + nonce + length byte.
Bytes NameTrailer(const std::string& password, const std::string& name, const Bytes& nonce);
std::string Utf16Le(const std::u16string& text);
}  // namespace reference

// Drops the capabilities that let root ignore file permissions, for one scope;
// does nothing for other users, whom permissions bind anyway.
class PermissionsEnforced {
 public:
  PermissionsEnforced();
  ~PermissionsEnforced();
  PermissionsEnforced(const PermissionsEnforced&) = delete;
  PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

 private:
  bool dropped_ = false;
};

// Another process that holds an exclusive advisory lock on a file until the
// object goes out of scope: a whole-file flock, or a POSIX record lock as
// fcntl and lockf take.
enum class LockKind { Flock, Posix };
class LockHolder {
 public:
  explicit LockHolder(const std::string& path, LockKind kind = LockKind::Flock);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  int pid_ = -1;
  int release_ = -1;
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Slow cases (files of 4 GiB) run only when QUILLBOX_SLOW_TESTS=1.
bool SlowTestsEnabled();

// Sets or clears the append-only flag of a folder: files can be created in
// it but not removed. Needs CAP_LINUX_IMMUTABLE and a file system that knows
// the flag; false when either is missing.
bool SetAppendOnly(const std::string& folder, bool on);

// Gives the file at `path` the length `size`, cutting it or extending it
// with zeros (a sparse file of any size costs no space).
bool SetFileSize(const std::string& path, std::uint64_t size);

}  // namespace quillbox::containers::testing
