// DeviceGroup: the waits of several file operations for the device, served
// together, each operation going on in its own order, and no failure of a
// file's writing ever answered as a success.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "containers/files/device_group.h"
#include "containers/files/file_task.h"
#include "containers/files/publishing.h"
#include "platform/checked_file.h"
#include "platform/file_opener.h"
#include "platform/file_stream.h"
#include "test_support.h"
#include "tests/support/file_doubles.h"

namespace qc = quillbox::containers;
namespace platform = quillbox::platform;
using qc::testing::TempDir;
using Lines = std::vector<std::string>;
using quillbox::testing::NullFile;

namespace {

// A file that only says what is done to it.
class RecordingFile final : public NullFile {
 public:
  RecordingFile(const std::string& name, Lines& events) : NullFile(name), events_(events) {}
  void Write(const void*, std::size_t) override { events_.push_back("write " + Path()); }
  void Flush() override {
    events_.push_back("flush " + Path());
    if (failFlush) {
      failFlush = false;  // as a real flush, it lets go of what it could not write
      throw platform::EFileError("Cannot write file \"" + Path() + "\"", Path(), 5);
    }
  }
  void Sync() override {
    Flush();
    events_.push_back("sync " + Path());
  }

  bool failFlush = false;

 private:
  Lines& events_;
};

// A file whose sync holds until the test lets it go, and says on which
// thread it ran.
class GatedFile final : public NullFile {
 public:
  GatedFile() : NullFile("gated") {}
  void Sync() override {
    syncThread = std::this_thread::get_id();
    gate.wait();
    synced = true;
  }

  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::thread::id syncThread;
  std::atomic<bool> synced = false;
};

qc::FileTask WriteThenGoOn(qc::DeviceGroup* group, RecordingFile& file, Lines& events) {
  file.Write("x", 1);
  co_await qc::FileOnDevice(group, file);
  events.push_back("after " + file.Path());
  co_return qc::Outcome::Done;
}

struct Ends {
  Lines& events;
  std::vector<std::exception_ptr> errors;
  qc::DeviceGroup::Ended For(const std::string& name) {
    return [this, name](qc::Outcome outcome, std::exception_ptr error) {
      events.push_back("ended " + name + (outcome == qc::Outcome::Done ? " done" : " failed"));
      errors.push_back(error);
    };
  }
};

}  // namespace

TEST(DeviceGroup, WaitsAreServedTogetherAndEachTaskGoesOnInItsOrder) {
  Lines events;
  RecordingFile a("a", events), b("b", events);
  Ends ends{events, {}};
  qc::DeviceGroup group;
  group.Start(WriteThenGoOn(&group, a, events), ends.For("a"));
  group.Start(WriteThenGoOn(&group, b, events), ends.For("b"));
  // Both wrote and wait; nothing was synced yet.
  EXPECT_EQ(events, (Lines{"write a", "write b"}));
  EXPECT_EQ(group.Size(), 2u);
  group.Drain();
  EXPECT_EQ(events,
            (Lines{"write a", "write b", "flush a", "flush b", "flush a", "sync a", "flush b",
                   "sync b", "after a", "after b", "ended a done", "ended b done"}));
  EXPECT_EQ(group.Size(), 0u);
}

// A flush that failed has let go of the bytes it could not write, so a sync
// after it would succeed: the flush's failure is the wait's answer, and the
// file is never synced as if it were whole.
TEST(DeviceGroup, AFailedFlushIsTheWaitsAnswer) {
  Lines events;
  RecordingFile a("a", events), b("b", events);
  a.failFlush = true;
  Ends ends{events, {}};
  qc::DeviceGroup group;
  group.Start(WriteThenGoOn(&group, a, events), ends.For("a"));
  group.Start(WriteThenGoOn(&group, b, events), ends.For("b"));
  group.Drain();
  EXPECT_EQ(events, (Lines{"write a", "write b", "flush a", "flush b", "flush b", "sync b",
                           "after b", "ended a failed", "ended b done"}));
  ASSERT_EQ(ends.errors.size(), 2u);
  EXPECT_TRUE(ends.errors[0]);
  EXPECT_FALSE(ends.errors[1]);
}

TEST(DeviceGroup, WithoutAGroupEveryWaitIsServedAtOnce) {
  Lines events;
  RecordingFile a("a", events);
  EXPECT_EQ(qc::RunAlone(WriteThenGoOn(nullptr, a, events)), qc::Outcome::Done);
  EXPECT_EQ(events, (Lines{"write a", "flush a", "sync a", "after a"}));

  a.failFlush = true;
  EXPECT_THROW(qc::RunAlone(WriteThenGoOn(nullptr, a, events)), platform::EFileError);
}

// A task abandoned before its end (an error elsewhere ends the batch) runs
// its frame's destructors: what it held is let go.
TEST(DeviceGroup, AnAbandonedTaskLetsGoOfWhatItHeld) {
  Lines events;
  struct Held {
    Lines& events;
    ~Held() { events.push_back("let go"); }
  };
  {
    qc::DeviceGroup group;
    RecordingFile a("a", events);
    auto task = [](qc::DeviceGroup* g, RecordingFile& file, Lines& log) -> qc::FileTask {
      Held held{log};
      co_await qc::FileOnDevice(g, file);
      co_return qc::Outcome::Done;
    };
    group.Start(task(&group, a, events), [](qc::Outcome, std::exception_ptr) {});
    EXPECT_EQ(events, Lines{});
  }
  EXPECT_EQ(events, Lines{"let go"});
}

// While the device serves one group, the caller goes on with the next; the
// tasks of both only ever run on the caller's thread, each after its wait.
TEST(DeviceGroup, AGroupWaitingForTheDeviceLeavesTheCallerFreeForTheNext) {
  GatedFile gated;
  std::thread::id resumedOn;
  bool resumed = false;
  auto task = [&](qc::DeviceGroup* g) -> qc::FileTask {
    co_await qc::FileOnDevice(g, gated);
    resumed = gated.synced;
    resumedOn = std::this_thread::get_id();
    co_return qc::Outcome::Done;
  };
  qc::DeviceGroup first;
  first.Start(task(&first), [](qc::Outcome, std::exception_ptr) {});
  EXPECT_FALSE(first.Advance(false)) << "the round is on its way, not done";

  Lines events;
  RecordingFile b("b", events);
  Ends ends{events, {}};
  qc::DeviceGroup second;
  second.Start(WriteThenGoOn(&second, b, events), ends.For("b"));
  second.Drain();
  EXPECT_EQ(events.back(), "ended b done");
  EXPECT_FALSE(first.Advance(false));
  EXPECT_FALSE(resumed);

  gated.release.set_value();
  EXPECT_TRUE(first.Advance(true));
  EXPECT_TRUE(resumed) << "the task went on before its file was synced";
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
  EXPECT_NE(gated.syncThread, std::this_thread::get_id());
  EXPECT_EQ(first.Size(), 0u);
}

namespace {

// Whether a descriptor of this process other than `except` is open on `file`.
bool HeldHere(const struct stat& file, int except) {
  DIR* fds = ::opendir("/proc/self/fd");
  bool held = false;
  while (const dirent* entry = ::readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    struct stat seen {};
    if (entry->d_name[0] == '.' || fd == except || fd == ::dirfd(fds)) continue;
    if (::fstat(fd, &seen) == 0 && seen.st_dev == file.st_dev && seen.st_ino == file.st_ino) {
      held = true;
    }
  }
  ::closedir(fds);
  return held;
}

}  // namespace

// A removed file's descriptor leaves this process: a large one at once, with
// or without a group (a process of its own holds it to its last close), a
// small one in a group at the group's end. Whoever closes it, it is closed:
// the lock the file was opened with, which lasts until its last close, comes
// free.
TEST(DeviceGroup, ARemovedFileIsClosedAndALargeOneLeavesThisProcessAtOnce) {
  struct Case {
    const char* name;
    off_t size;
    bool grouped;
    bool heldUntilTheGroupEnds;
  };
  const Case cases[] = {
      {"small, alone", 4096, false, false},
      {"small, in a group", 4096, true, true},
      {"large, alone", off_t{qc::kCloseElsewhereBytes}, false, false},
      {"large, in a group", off_t{qc::kCloseElsewhereBytes}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const int made = ::open((dir / "f").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_EQ(::ftruncate(made, c.size), 0);
    ::close(made);
    const auto folder = platform::Folder::Holding(dir / "f");
    std::optional<qc::DeviceGroup> group;
    if (c.grouped) group.emplace();
    platform::CheckedFile file(folder, "f", platform::SystemFileOpener(),
                               platform::FileMode::ReadWrite);
    struct stat identity {};
    ASSERT_EQ(::fstat(file.Descriptor(), &identity), 0);
    // An open file of our own, apart from the one removed, to try its lock.
    const int watch = ::open(("/proc/self/fd/" + std::to_string(file.Descriptor())).c_str(),
                             O_RDONLY | O_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_TRUE(file.Remove());

    qc::CloseRemoved(group ? &*group : nullptr, file);
    EXPECT_EQ(HeldHere(identity, watch), c.heldUntilTheGroupEnds);
    group.reset();
    EXPECT_FALSE(HeldHere(identity, watch));
    bool free = false;
    for (int i = 0; i < 1000 && !free; ++i) {
      free = ::flock(watch, LOCK_EX | LOCK_NB) == 0;
      if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(free) << "the removed file's last descriptor was never closed";
    ::close(watch);
  }
}

// A round serves the waits its tasks stopped at; a task started while the
// device is at it is refused rather than left to wait on a round that is
// not its own.
TEST(DeviceGroup, NoTaskStartsWhileARoundIsOnItsWay) {
  GatedFile gated;
  auto task = [&](qc::DeviceGroup* g) -> qc::FileTask {
    co_await qc::FileOnDevice(g, gated);
    co_return qc::Outcome::Done;
  };
  Lines events;
  RecordingFile late("late", events);
  Ends ends{events, {}};
  qc::DeviceGroup group;
  group.Start(task(&group), [](qc::Outcome, std::exception_ptr) {});
  EXPECT_FALSE(group.Advance(false));
  ASSERT_TRUE(group.RoundOnItsWay());
  EXPECT_THROW(group.Start(WriteThenGoOn(&group, late, events), ends.For("late")),
               std::logic_error);
  EXPECT_TRUE(events.empty()) << "the refused task ran";
  gated.release.set_value();
  EXPECT_TRUE(group.Advance(true));
  EXPECT_FALSE(group.RoundOnItsWay());
  group.Start(WriteThenGoOn(&group, late, events), ends.For("late"));
  group.Drain();
  EXPECT_EQ(events.back(), "ended late done");
}

// An output gets its name only once its bytes are on the device, and the
// task goes on only once that name is on the device too: each a round of
// its own in a group, all at once without one. An output no longer wanted
// when its bytes are on the device is left unnamed, and nothing is waited
// for after.
TEST(DeviceGroup, AnOutputIsNamedAfterItsBytesAndUsedAfterItsName) {
  TempDir dir;
  const auto folder = platform::Folder::Holding(dir / "out");
  Lines events;
  RecordingFile file("out", events);
  auto publish = [&](qc::DeviceGroup* g, bool wanted) -> qc::FileTask {
    const auto path =
        co_await qc::PublishInOrder(g, folder, file, [&]() -> std::optional<std::string> {
          events.push_back("name");
          if (!wanted) return std::nullopt;
          return "out";
        });
    events.push_back(path ? "after " + *path : "withdrawn");
    co_return qc::Outcome::Done;
  };

  qc::DeviceGroup group;
  group.Start(publish(&group, true), [](qc::Outcome, std::exception_ptr) {});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(group.Advance(true));
  EXPECT_EQ(events.back(), "name") << "the folder's round must come before the task goes on";
  EXPECT_EQ(events[events.size() - 2], "sync out");
  EXPECT_TRUE(group.Advance(true));
  EXPECT_EQ(events.back(), "after out");

  events.clear();
  EXPECT_EQ(qc::RunAlone(publish(nullptr, false)), qc::Outcome::Done);
  EXPECT_EQ(events, (Lines{"flush out", "sync out", "name", "withdrawn"}));
}
