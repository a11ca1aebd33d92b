// HardenProcess read back from the kernel, and secrets locked in memory read
// back from /proc/self/status.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hardening.h"
#include "platform/memory_lock.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace qp = quillbox::platform;

namespace {

// A value of /proc/self/status in kB ("VmLck:	  12 kB"); -1 when absent.
long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) != 0) continue;
    return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The "Max core file size" row of /proc/self/limits: soft and hard.
std::string CoreLimitRow() {
  std::ifstream limits("/proc/self/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    std::istringstream fields(line.substr(18));
    std::string soft, hard;
    fields >> soft >> hard;
    return soft + " " + hard;
  }
  return "";
}

// Runs `check` in a child process (hardening cannot be undone, and the
// sanitizers' leak check must still be able to inspect this one) and returns
// its exit status: 0 when every check held, else the number of the first
// that failed.
int InChild(int (*check)()) {
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int HardenedChild() {
  if (!qp::HardenProcess()) return 1;
  if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) return 2;
  rlimit core{};
  if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) return 3;
  if (CoreLimitRow() != "0 0") return 4;
  return 0;
}

}  // namespace

TEST(Hardening, NoCoreFileAndNotDumpable) {
  ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "the test process starts dumpable";
  EXPECT_EQ(InChild(HardenedChild), 0);
}

class MemoryLock : public ::testing::Test {
 protected:
  void SetUp() override {
    // Probe once: without the privilege or limit for it, locking is a no-op
    // by design, and there is nothing to read back.
    // AddressSanitizer replaces mlock with a no-op that reports success, so
    // only the kernel's count tells whether locking works.
    const std::vector<char> probe(64 * 1024);
    const long before = StatusKilobytes("VmLck");
    const bool locked = qp::LockMemory(probe.data(), probe.size());
    const bool counted = StatusKilobytes("VmLck") > before;
    qp::UnlockMemory(probe.data(), probe.size());
    if (!locked) GTEST_SKIP() << "mlock is not permitted here";
    if (!counted) GTEST_SKIP() << "mlock has no effect in this build (a sanitizer replaces it)";
  }
};

TEST_F(MemoryLock, WipedSecretsAreLockedWhileTheyLive) {
  constexpr std::size_t kSize = 64 * 1024;
  const long before = StatusKilobytes("VmLck");
  {
    const qp::WipedBytes key(std::vector<std::uint8_t>(kSize, 0x5A));
    EXPECT_GE(StatusKilobytes("VmLck") - before, static_cast<long>(kSize / 1024));
    const qp::WipedText password(std::string(kSize, 'p'));
    EXPECT_GE(StatusKilobytes("VmLck") - before, static_cast<long>(2 * kSize / 1024));
  }
  EXPECT_EQ(StatusKilobytes("VmLck"), before);
}

TEST_F(MemoryLock, EmptyAndShortSecretsAreHandled) {
  const long before = StatusKilobytes("VmLck");
  {
    const qp::WipedBytes none;
    const qp::WipedText shortText(std::string("pw"));  // kept inside the object itself
    EXPECT_EQ(shortText.value, "pw");
    EXPECT_FALSE(qp::LockMemory(nullptr, 0));
  }
  EXPECT_EQ(StatusKilobytes("VmLck"), before);
}

namespace {

// The first page boundary inside `storage`.
const char* PageStart(const std::vector<char>& storage, long page) {
  const auto aligned = (reinterpret_cast<std::uintptr_t>(storage.data()) + page - 1) &
                       ~static_cast<std::uintptr_t>(page - 1);
  return reinterpret_cast<const char*>(aligned);
}

}  // namespace

TEST_F(MemoryLock, APageStaysLockedUntilItsLastSecretHasGone) {
  const long before = StatusKilobytes("VmLck");
  const long page = sysconf(_SC_PAGESIZE);
  std::vector<char> storage(static_cast<std::size_t>(4 * page));
  const char* first = PageStart(storage, page);
  // Two short secrets on one page, and a longer one reaching into the next.
  ASSERT_TRUE(qp::LockMemory(first, 32));
  ASSERT_TRUE(qp::LockMemory(first + 64, 32));
  ASSERT_TRUE(qp::LockMemory(first + 128, static_cast<std::size_t>(page)));
  const long bothPages = StatusKilobytes("VmLck");
  EXPECT_EQ(bothPages - before, 2 * page / 1024);
  qp::UnlockMemory(first + 128, static_cast<std::size_t>(page));
  EXPECT_EQ(StatusKilobytes("VmLck") - before, page / 1024) << "the shared page went with it";
  qp::UnlockMemory(first + 64, 32);
  EXPECT_EQ(StatusKilobytes("VmLck") - before, page / 1024) << "the first secret lost its lock";
  qp::UnlockMemory(first, 32);
  EXPECT_EQ(StatusKilobytes("VmLck"), before);
}

// A batch keeps the pages of one file's secrets locked for the next file's,
// and lets them go when it ends.
TEST_F(MemoryLock, KeptPagesStayLockedUntilTheKeeperGoes) {
  const long before = StatusKilobytes("VmLck");
  const long page = sysconf(_SC_PAGESIZE);
  std::vector<char> storage(static_cast<std::size_t>(2 * page));
  const char* secret = PageStart(storage, page);
  {
    const qp::KeepSecretPagesLocked keeper;
    for (int file = 0; file < 3; ++file) {
      ASSERT_TRUE(qp::LockMemory(secret, 32));
      EXPECT_EQ(StatusKilobytes("VmLck") - before, page / 1024);
      qp::UnlockMemory(secret, 32);
      EXPECT_EQ(StatusKilobytes("VmLck") - before, page / 1024) << "kept for the next file";
    }
  }
  EXPECT_EQ(StatusKilobytes("VmLck"), before);
}

// A string's wipe reaches every byte of its room: a short text moved out of a
// string stays in the moved-from string's inline room (its size 0), and a
// shortened string keeps its old tail past the end.
TEST(SecureZero, AStringIsWipedToItsWholeRoom) {
  const std::string secret = "open sesame";  // short enough to live inline
  std::string movedFrom = secret;
  const std::string taken = std::move(movedFrom);
  std::string shortened = secret + secret + secret;
  shortened.resize(2);
  for (std::string* text : {&movedFrom, &shortened}) {
    qp::secure_zero(*text);
    const std::string room(text->data(), text->capacity());
    EXPECT_EQ(room.find("sesame"), std::string::npos);
    EXPECT_EQ(room.find_first_not_of('\0'), std::string::npos);
  }
  EXPECT_EQ(taken, secret);
}
