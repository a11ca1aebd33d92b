// Names taken out of the argument memory: the area the kernel shows as
// /proc/PID/cmdline is rebuilt in place from a copy laid out as the kernel
// lays out main's arguments.
#include "platform/process_arguments.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// The arguments back to back, each ended by a zero byte, with argv into it.
struct ArgumentMemory {
  explicit ArgumentMemory(const Args& args) {
    for (const auto& a : args) {
      area.insert(area.end(), a.begin(), a.end());
      area.push_back('\0');
    }
    std::size_t at = 0;
    for (const auto& a : args) {
      argv.push_back(area.data() + at);
      at += a.size() + 1;
    }
    argv.push_back(nullptr);
  }
  std::vector<char> area;
  std::vector<char*> argv;
};

TEST(HideNamesFromProcessList, KeepsOnlyArgumentsWithoutNames) {
  struct Case {
    Args args, names, shown;
  };
  const Case cases[] = {
      {{"quillbox", "--encrypt", "Other-Secret-Name-Q2.txt", "b.txt"},
       {"Other-Secret-Name-Q2.txt", "b.txt"},
       {"quillbox", "--encrypt"}},
      // Attached values and names inside other arguments go too; an empty
      // name hides nothing.
      {{"quillbox-cli", "--password-file=pw.txt", "-r", "-oOut.sec", "seal", "notes.txt"},
       {"notes.txt", "Out.sec", "pw.txt", ""},
       {"quillbox-cli", "-r", "seal"}},
      {{"quillbox-cli", "seal"}, {}, {"quillbox-cli", "seal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ArgumentMemory memory(c.args);
    const std::size_t size = memory.area.size();
    quillbox::platform::HideNamesFromProcessList(static_cast<int>(c.args.size()),
                                                 memory.argv.data(), c.names);
    // What /proc/PID/cmdline shows: the kept arguments, then zero bytes.
    std::string expected;
    for (const auto& a : c.shown) expected += a + '\0';
    expected.resize(size, '\0');
    EXPECT_EQ(std::string(memory.area.begin(), memory.area.end()), expected);
    // argv reads as the kept arguments, a dropped one as an empty string.
    Args seen;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      if (*memory.argv[i] != '\0') seen.push_back(memory.argv[i]);
    }
    EXPECT_EQ(seen, c.shown);
  }
}

}  // namespace
