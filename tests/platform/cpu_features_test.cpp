// The one CPU-feature module: what it detects against what the kernel reports
// in /proc/cpuinfo, and the switches that force the slower paths.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/cpu_features.h"

namespace qp = quillbox::platform;

namespace {

// The flags of the first processor; empty where /proc/cpuinfo cannot be read.
std::set<std::string> KernelCpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string flag; words >> flag;) flags.insert(flag);
    return flags;
  }
  return {};
}

// The kernel lists a feature only where the processor has it and the kernel
// supports it (for avx2 and vaes: saves the 256-bit registers), which is what
// our detection must find.
TEST(CpuFeatures, DetectionAgreesWithTheKernel) {
  const std::set<std::string> flags = KernelCpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  const qp::CpuFeatures& cpu = qp::DetectedFeatures();
  const struct {
    const char* flag;
    bool detected;
  } cases[] = {
      {"aes", cpu.aesni},    {"sse4_1", cpu.sse41}, {"ssse3", cpu.ssse3},
      {"sha_ni", cpu.shani}, {"avx2", cpu.avx2},    {"vaes", cpu.vaes},
  };
  for (const auto& c : cases) EXPECT_EQ(flags.count(c.flag) == 1, c.detected) << c.flag;
}

bool Same(const qp::CpuFeatures& a, const qp::CpuFeatures& b) {
  return a.aesni == b.aesni && a.sse41 == b.sse41 && a.ssse3 == b.ssse3 && a.shani == b.shani &&
         a.avx2 == b.avx2 && a.vaes == b.vaes;
}

// Each switch withholds exactly its features, the portable one all of them
// whatever the other says, and releasing them gives back what was detected.
TEST(CpuFeatures, SwitchesWithholdTheirFeatures) {
  const bool portableBefore = qp::PortableForced();
  const bool noVaesBefore = qp::NoVaesForced();
  const qp::CpuFeatures& detected = qp::DetectedFeatures();
  qp::ForcePortable(false);
  qp::ForceNoVaes(false);
  EXPECT_TRUE(Same(detected, qp::UsableCpu()));

  qp::ForceNoVaes(true);
  qp::CpuFeatures expected = detected;
  expected.vaes = false;
  EXPECT_TRUE(qp::NoVaesForced());
  EXPECT_TRUE(Same(expected, qp::UsableCpu()));

  qp::ForcePortable(true);
  EXPECT_TRUE(Same(qp::CpuFeatures{}, qp::UsableCpu()));
  qp::ForceNoVaes(false);
  EXPECT_TRUE(Same(qp::CpuFeatures{}, qp::UsableCpu()));

  qp::ForcePortable(false);
  EXPECT_TRUE(Same(detected, qp::UsableCpu()));
  qp::ForcePortable(portableBefore);
  qp::ForceNoVaes(noVaesBefore);
}

}  // namespace
