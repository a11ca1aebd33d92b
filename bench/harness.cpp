/*
 * Reduces two callables to their fastest seconds per call and prints the outcome. Compare sizes a
 * batch for each side through CallsPerBatch, then has SecondsPerCall time the batches, keeping the
 * minimum. The printing functions flush, so their lines also appear promptly in a pipe.
 */
#include "bench/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quillbox::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The clock is read only around the whole loop, which spreads its cost over the batch; `calls`
// must be at least 1.
double SecondsPerCall(const std::function<void()>& run, long calls) {
  const auto start = Clock::now();
  for (long i = 0; i < calls; ++i) run();
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  return elapsed.count() / static_cast<double>(calls);
}

// Calls per batch so that one batch lasts about `seconds`; the first call
// also warms caches and lazily initialised state.
long CallsPerBatch(const std::function<void()>& run, double seconds) {
  run();
  // The floor keeps the division finite when the clock sees no time pass. For a 0.02 s batch, a
  // 0.0005 s call gives 40 calls, and a 0.05 s call gives 0, raised to 1.
  const double once = std::max(SecondsPerCall(run, 1), 1e-9);
  return std::max(1L, static_cast<long>(seconds / once));
}

}  // namespace

Comparison Compare(const std::function<void()>& ours, const std::function<void()>& theirs,
                   const Schedule& schedule) {
  const long oursCalls = CallsPerBatch(ours, schedule.batchSeconds);
  const long theirsCalls = CallsPerBatch(theirs, schedule.batchSeconds);
  // Larger than any real timing, so the first batch of each side replaces it.
  Comparison best{1e30, 1e30};
  for (int round = 0; round < schedule.rounds; ++round) {
    // Alternating which side goes first cancels any advantage of position.
    if (round % 2 == 0) {
      best.oursSeconds = std::min(best.oursSeconds, SecondsPerCall(ours, oursCalls));
      best.theirsSeconds = std::min(best.theirsSeconds, SecondsPerCall(theirs, theirsCalls));
    } else {
      best.theirsSeconds = std::min(best.theirsSeconds, SecondsPerCall(theirs, theirsCalls));
      best.oursSeconds = std::min(best.oursSeconds, SecondsPerCall(ours, oursCalls));
    }
  }
  return best;
}

void Report(const std::string& name, const Comparison& c, double unitsPerCall,
            const std::string& unit) {
  // Units per call over seconds per call: 1.048576 MB in 0.0005 s prints as 2097.2 MB/s.
  std::printf("%-28s ours %10.1f %s/s   OpenSSL %10.1f %s/s\n", (name + ":").c_str(),
              unitsPerCall / c.oursSeconds, unit.c_str(), unitsPerCall / c.theirsSeconds,
              unit.c_str());
  std::fflush(stdout);
}

void PrintFigures(const std::vector<Figure>& figures) {
  for (const Figure& f : figures) std::printf("%s %.3f\n", f.name.c_str(), f.value);
  std::fflush(stdout);
}

}  // namespace quillbox::bench
