/*
 * Helpers the container tests share for building inputs, recording what an operation reports, and
 * putting files or the process into states that are hard to reach. Its reference half recomputes
 * the container formats with OpenSSL alone: a password and salt or nonce become a key, the key
 * drives one CBC routine, and the salt or nonce is appended so that decryption can derive the key
 * again. The scope objects change something outside themselves, such as capabilities, a lock or
 * the environment, and undo it in their destructors.
 */
#include "test_support.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

namespace quillbox::containers::testing {
namespace fs = std::filesystem;

// The same seed gives the same bytes on every run, so a failure can be repeated.
Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// Linux keeps one entry per live thread in this folder, so counting entries counts threads.
std::size_t ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

Bytes TextBytes(std::size_t size) {
  std::string text;
  for (int line = 1; text.size() < size; ++line)
    text += "line " + std::to_string(line) + " of the text\n";
  text.resize(size);
  return ToBytes(text);
}

// A file that cannot be opened reads as empty, the same as one with no bytes.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The operations lock every file they open, and ctest runs test programs in
// parallel, so two programs opening the same reference file at once would
// refuse each other. Each program therefore opens its own copies.
std::string FixturePath(const std::string& name) {
  // Created on the first call and kept until the program exits. Asking again for a name rewrites
  // its copy, undoing what an earlier test did to it.
  static const TempDir copies;
  const std::string copy = copies / name;
  WriteFile(copy, Fixture(name));
  return copy;
}

Bytes Fixture(const std::string& name) {
  return ReadFile(std::string(QUILLBOX_TEST_DATA) + "/" + name);
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/quillbox-containers-XXXXXX";
  path_ = mkdtemp(tmpl);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to the folder, without which its entries could
  // not be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The line is stored before the callback runs, so the callback finds it in `log`; ShowProgress
// does the reverse.
void RecordingHost::Log(const std::string& message) {
  log.push_back(message);
  if (onLog) onLog(message);
}

// An empty password counts as missing, as does one of spaces and control characters only. Without
// the cast, UTF-8 bytes such as 0xC3 would be negative where char is signed, and pass for blanks.
bool RecordingHost::PasswordMissing() {
  ++passwordMissingCalls;
  return std::all_of(password.begin(), password.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void RecordingHost::ShowProgress(std::int64_t done, std::int64_t total) {
  if (onProgress) onProgress(done, total);
  progress.emplace_back(done, total);
}

namespace reference {
namespace {

Bytes Sha(const EVP_MD* md, const Bytes& data) {
  Bytes digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
  EVP_Digest(data.data(), data.size(), digest.data(), nullptr, md, nullptr);
  return digest;
}

// One raw AES-256 pass (no padding) in the given EVP mode.
Bytes Aes(const EVP_CIPHER* mode, bool encrypt, const Bytes& key, const Bytes& iv,
          const Bytes& data) {
  Bytes out(data.size() + 16);
  int n = 0, tail = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, mode, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt);
  // With padding on, encrypting 16 bytes would give 32 and break the block-for-block layout. With
  // it off, `data` must be a whole number of blocks, which both callers ensure.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

Bytes EncryptBlock(const Bytes& key, const Bytes& block) {
  return Aes(EVP_aes_256_ecb(), true, key, {}, block);
}

}  // namespace

Bytes ContainerKey(const std::string& password, const Bytes& salt) {
  std::string hex;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The salt enters the derivation as text, not raw bytes: 0x0A 0xF1 becomes "0AF1". The case of
  // the digits matters, and NameKey uses lower case.
  for (auto b : salt) hex += {kDigits[b >> 4], kDigits[b & 15]};
  Bytes derived(32);
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(hex.data()),
                    static_cast<int>(hex.size()), 1000, EVP_sha256(), 32, derived.data());
  return Sha(EVP_sha256(), derived);
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t u : text) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return bytes;
}

Bytes NameKey(const std::string& password, const Bytes& nonce) {
  std::u16string units;
  // The tests' passwords are valid UTF-8; std::wstring_convert is gone, so
  // decode by hand through char32_t.
  for (std::size_t i = 0; i < password.size();) {
    const auto lead = static_cast<unsigned char>(password[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's payload bits: 0xE2 has two bytes following, so 0x3F >> 2 =
    // 0x0F leaves 2.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (password[i + k] & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (c >= 0x10000) {
      // Beyond 0xFFFF a character takes two units: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
      // and 0xDE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  const Bytes digest = Sha(EVP_sha1(), ToBytes(Utf16Le(units)));
  std::string keyText;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (auto b : digest) keyText += {kDigits[b >> 4], kDigits[b & 15]};
  keyText.append(nonce.begin(), nonce.end());
  return Sha(EVP_sha256(), ToBytes(keyText));
}

// The output is as long as the input. Of 20 bytes, 16 go through CBC and the last 4 are XORed with
// a pad; under 16 bytes, the pad comes from the IV.
Bytes Cbc(bool encrypt, const Bytes& key, const Bytes& data) {
  const Bytes iv = EncryptBlock(key, Bytes(16, 0));
  const std::size_t whole = data.size() / 16 * 16;
  Bytes out = Aes(EVP_aes_256_cbc(), encrypt, key, iv,
                  Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole)));
  if (whole == data.size()) return out;
  // The last full ciphertext block: the output's when encrypting, the input's
  // when decrypting.
  const Bytes& cipherText = encrypt ? out : data;
  const Bytes last = whole == 0
                         ? iv
                         : Bytes(cipherText.begin() + static_cast<std::ptrdiff_t>(whole - 16),
                                 cipherText.begin() + static_cast<std::ptrdiff_t>(whole));
  const Bytes pad = EncryptBlock(key, last);
  for (std::size_t i = whole; i < data.size(); ++i) out.push_back(data[i] ^ pad[i - whole]);
  return out;
}

Bytes Seal(const std::string& password, const Bytes& plain, const Bytes& salt) {
  Bytes container = Cbc(true, ContainerKey(password, salt), plain);
  container.insert(container.end(), salt.begin(), salt.end());
  return container;
}

// Expects at least 128 bytes, the last 128 being the salt, so it reverses Seal only for salts of
// that length. Nothing in the format reveals a wrong password: the result is then just different
// bytes.
Bytes Open(const std::string& password, const Bytes& container) {
  const auto split = container.end() - 128;
  const Bytes salt(split, container.end());
  return Cbc(false, ContainerKey(password, salt), Bytes(container.begin(), split));
}

Bytes NameTrailer(const std::string& password, const std::string& name, const Bytes& nonce) {
  Bytes trailer = Cbc(true, NameKey(password, nonce), ToBytes(name));
  trailer.insert(trailer.end(), nonce.begin(), nonce.end());
  // The size is taken before the push, so the length byte does not count itself: a 10-byte name
  // and a 16-byte nonce give 26.
  trailer.push_back(static_cast<std::uint8_t>(trailer.size() % 256));
  return trailer;
}

}  // namespace reference

namespace {

constexpr std::uint32_t kOverrideCaps =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Only the effective set changes; the permitted set stays, which is what lets a later call raise
// the capabilities again. It acts on the calling thread alone.
bool SetEffective(bool keep) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the call takes two 32-bit words per set; the three capabilities here all lie in
  // the first.
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  if (keep) {
    data[0].effective |= data[0].permitted & kOverrideCaps;
  } else {
    data[0].effective &= ~kOverrideCaps;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionsEnforced::PermissionsEnforced() {
  if (geteuid() == 0) dropped_ = SetEffective(false);
}

PermissionsEnforced::~PermissionsEnforced() {
  if (dropped_) SetEffective(true);
}

// A separate process is needed because POSIX record locks never conflict within one process. One
// pipe tells the parent the lock is held, the other tells the child to let go.
LockHolder::LockHolder(const std::string& path, LockKind kind) {
  int ready[2], release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) ADD_FAILURE() << "pipe";
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // If the child kept its own copy of the write end, its read below would never see the end of
    // the pipe.
    close(release[1]);
    // An exclusive lockf needs a descriptor open for writing; flock does not.
    const int fd = open(path.c_str(), kind == LockKind::Flock ? O_RDONLY : O_RDWR);
    const bool locked =
        fd >= 0 && (kind == LockKind::Flock ? flock(fd, LOCK_EX) : lockf(fd, F_LOCK, 0)) == 0;
    const char ok = locked ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    char ignored;
    while (read(release[0], &ignored, 1) > 0) {
    }
    // Exiting drops the lock, and _exit skips the exit handlers and buffered output inherited from
    // the test program.
    _exit(0);
  }
  // With this copy closed, a child that dies early ends the read below instead of blocking it.
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char ok = 0;
  if (read(ready[0], &ok, 1) != 1 || ok != 1) ADD_FAILURE() << "the lock holder could not lock";
  close(ready[0]);
}

LockHolder::~LockHolder() {
  // Closing the pipe ends the child's wait; waitpid then ensures the lock is gone before the next
  // statement of the test.
  close(release_);
  int status = 0;
  waitpid(pid_, &status, 0);
}

// Keeps the `name` pointer, which must outlive the object, but copies the old value, since setenv
// may invalidate what getenv returned.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_, old_.c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

bool SlowTestsEnabled() {
  const char* value = std::getenv("QUILLBOX_SLOW_TESTS");
  return value != nullptr && std::string(value) == "1";
}

// Clear the flag before the folder's TempDir goes, or its contents cannot be removed.
bool SetAppendOnly(const std::string& folder, bool on) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // Setting replaces all flags at once, so the current ones are read first and one bit changed; if
  // reading fails, nothing is written.
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

bool SetFileSize(const std::string& path, std::uint64_t size) {
  return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

}  // namespace quillbox::containers::testing
