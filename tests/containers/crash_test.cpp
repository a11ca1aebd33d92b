// kill -9 at any moment of an encryption or a decryption leaves the user's
// data whole: the original as it was, or a complete output that holds it,
// and nothing under a real name that is not complete.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "containers/session/session.h"
#include "test_support.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKills = 6;

bool IsTemporary(const std::string& name) {
  return name.find(".quillbox-incomplete-") != std::string::npos;
}

// Braces around a GUID's 32 digits and 4 hyphens: 36 + 2 = 38 characters. What stands between the
// braces is not checked.
bool IsHidden(const std::string& name) {
  return name.size() == 38 && name.front() == '{' && name.back() == '}';
}

// The container's content without a name trailer, when `hidden`.
Bytes WithoutTrailer(Bytes container, bool hidden) {
  if (hidden && !container.empty()) {
    // The last byte holds the length of the trailer before it, and the 1 adds that byte itself: a
    // last byte of 47 cuts 48 bytes. A trailer that would exceed the content leaves nothing.
    const std::size_t trailer = std::size_t{container.back()} + 1;
    container.resize(container.size() > trailer ? container.size() - trailer : 0);
  }
  return container;
}

// Runs `operation` in a child process and kills it after `delay` (never when
// `delay` is negative). Returns how long the child ran.
template <typename Operation>
Clock::duration RunAndKill(Operation operation, Clock::duration delay) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    operation();
    // Ends the child without exit handlers or the destructors of objects copied by the fork;
    // otherwise it would carry on as a second run of the test.
    _exit(0);
  }
  if (delay >= Clock::duration::zero()) {
    std::this_thread::sleep_for(delay);
    // SIGKILL cannot be caught, so the operation gets no chance to clean up. A child that has
    // already ended keeps its pid until waitpid, so the signal cannot hit another process.
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return Clock::now() - start;
}

class Crash : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { host.hideNames = GetParam(); }

  const Bytes plain = TextBytes(16 << 20);
  // Must stay above `temp`, which takes its path: members are initialized in the order of their
  // declaration.
  TempDir staging;
  ScopedEnv temp{"TEMP", staging.Path()};
  RecordingHost host;
};

}  // namespace

TEST_P(Crash, KilledEncryptionLeavesThePlainFileOrAContainerOfIt) {
  const auto full = [&] {
    TempDir dir;
    WriteFile(dir / "data.txt", plain);
    return RunAndKill([&] { qc::Session(host).EncryptFile(dir / "data.txt"); }, {});
  }();
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE(i);
    TempDir dir;
    WriteFile(dir / "data.txt", plain);
    RunAndKill([&] { qc::Session(host).EncryptFile(dir / "data.txt"); }, full * i / kKills);
    bool plainWhole = false, containerWhole = false;
    for (const auto& name : dir.Names()) {
      if (IsTemporary(name)) continue;
      const Bytes content = ReadFile(dir / name);
      if (name == "data.txt") {
        // A damaged original does not fail the test here; it leaves the flag false, so that a
        // container has to make up for it.
        plainWhole = content == plain;
      } else {
        ASSERT_TRUE(name == "data.gkg.sec" || IsHidden(name)) << name;
        // A container under a real name must open to the whole plain text, even while data.txt is
        // still there.
        EXPECT_EQ(ref::Open(host.password, WithoutTrailer(content, IsHidden(name))), plain);
        containerWhole = true;
      }
    }
    EXPECT_TRUE(plainWhole || containerWhole);
  }
}

TEST_P(Crash, KilledDecryptionLeavesTheContainerOrTheWholePlainFile) {
  TempDir source;
  WriteFile(source / "data.txt", plain);
  ASSERT_EQ(qc::Session(host).EncryptFile(source / "data.txt"), qc::Outcome::Done);
  // The name is read from the folder because a hidden one is not known beforehand; each round then
  // starts from the same container bytes.
  const std::string containerName = source.Names().at(0);
  const Bytes container = ReadFile(source / containerName);
  const auto full = [&] {
    TempDir dir;
    WriteFile(dir / containerName, container);
    return RunAndKill([&] { qc::Session(host).DecryptFile(dir / containerName); }, {});
  }();
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE(i);
    TempDir dir;
    WriteFile(dir / containerName, container);
    RunAndKill([&] { qc::Session(host).DecryptFile(dir / containerName); }, full * i / kKills);
    bool containerWhole = false, plainWhole = false;
    for (const auto& name : dir.Names()) {
      if (IsTemporary(name)) continue;
      if (name == containerName) {
        containerWhole = ReadFile(dir / name) == container;
      } else {
        ASSERT_EQ(name, "data.txt");
        plainWhole = ReadFile(dir / name) == plain;
        // Stricter than for the container: a partial data.txt fails even when the container is
        // still whole.
        EXPECT_TRUE(plainWhole);
      }
    }
    EXPECT_TRUE(containerWhole || plainWhole);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, Crash, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Plain"; });
