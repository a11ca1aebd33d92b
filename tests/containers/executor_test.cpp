// The executor: every thread started in containers/ is joined by its owner
// on every way out, a task's failure reaches whoever joins it, and a child
// process handed over is reaped without anyone waiting for it.
#include "containers/core/executor.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "containers/files/device_group.h"
#include "containers/files/overlapped_streams.h"
#include "containers/format/key_stock.h"
#include "platform/memory_stream.h"
#include "tests/support/file_doubles.h"

namespace qc = quillbox::containers;
namespace platform = quillbox::platform;
using quillbox::testing::NullFile;

namespace {

qc::FileTask WaitTwice(qc::DeviceGroup* group, NullFile& file) {
  co_await qc::FileOnDevice(group, file);
  co_await qc::FileOnDevice(group, file);
  co_return qc::Outcome::Done;
}

}  // namespace

// Each owner starts its thread, and is let go of in the middle of the work:
// by the time it is gone, so is every thread it started.
TEST(Executor, NoThreadOutlivesItsOwner) {
  const std::vector<std::uint8_t> bytes(qc::kOverlapThreshold, 0x5a);
  using WhileAlive = std::function<void()>;
  struct Case {
    const char* owner;
    std::function<void(const WhileAlive&)> startThenLetGo;
  };
  const Case cases[] = {
      {"a key stock asked once",
       [](const WhileAlive& whileAlive) {
         qc::KeyStock stock;
         stock.Take("password");
         whileAlive();
       }},
      {"a stream read ahead, left half read",
       [&](const WhileAlive& whileAlive) {
         platform::MemoryStream source(bytes);
         qc::ReadAheadStream ahead(source, bytes.size());
         std::uint8_t some[100];
         ahead.Read(some, sizeof some);
         whileAlive();
       }},
      {"a stream written behind, left unfinished",
       [&](const WhileAlive& whileAlive) {
         platform::MemoryStream destination;
         qc::WriteBehindStream behind(destination, bytes.size());
         behind.Write(bytes.data(), bytes.size() / 2);
         whileAlive();
       }},
      {"a device group with a round on its way and a task still waiting",
       [](const WhileAlive& whileAlive) {
         NullFile file;
         qc::DeviceGroup group;
         group.Start(WaitTwice(&group, file), [](qc::Outcome, std::exception_ptr) {});
         group.Advance(false);
         whileAlive();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    const std::size_t before = qc::UnjoinedThreads();
    c.startThenLetGo([&] { EXPECT_GT(qc::UnjoinedThreads(), before) << "no thread was started"; });
    EXPECT_EQ(qc::UnjoinedThreads(), before);
  }
}

// What the work raised comes out of Join(), on the joining thread, whether
// the work ran on a thread of its own (named as asked) or had to run here.
TEST(Executor, ATasksFailureReachesWhoeverJoinsIt) {
  std::string name;
  qc::Task task = qc::RunTask("named worker", [&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    throw std::runtime_error("the work failed");
  });
  EXPECT_TRUE(task.Pending());
  EXPECT_THROW(task.Join(), std::runtime_error);
  EXPECT_EQ(name, "named worker");
  EXPECT_FALSE(task.Pending());
  EXPECT_NO_THROW(task.Join()) << "an error is given once";
}

// A child that ends is reaped by the executor: no zombie is left for the
// life of the process, and nobody waited for it.
TEST(Executor, AChildHandedOverIsReapedWithoutAnyoneWaiting) {
  pid_t pid = -1;
  char program[] = "true";
  char* const arguments[] = {program, nullptr};
  char* const environment[] = {nullptr};
  ASSERT_EQ(posix_spawn(&pid, "/bin/true", nullptr, nullptr, arguments, environment), 0);
  qc::ReapWhenEnded(pid);
  // A zombie still answers a signal test; a reaped child is gone.
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = ::kill(pid, 0) != 0 && errno == ESRCH;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the child was never reaped";
}
