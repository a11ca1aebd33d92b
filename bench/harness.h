// Timing of our code against OpenSSL on the same work, on a shared and noisy
// machine: the two sides run in alternating batches (A B, then B A, ...) and
// each keeps its fastest batch, since interference only ever adds time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillbox::bench {

// The fastest time per call of each side; `ours` and `theirs` must do the
// same work per call.
struct Comparison {
  double oursSeconds = 0;
  double theirsSeconds = 0;
  // Our throughput over theirs: above 1 means we are faster.
  double Ratio() const { return theirsSeconds / oursSeconds; }
};

struct Schedule {
  int rounds = 40;             // batches per side
  double batchSeconds = 0.02;  // target length of one batch
};

Comparison Compare(const std::function<void()>& ours, const std::function<void()>& theirs,
                   const Schedule& schedule = {});

// One result line of the final block: "name ratio".
struct Figure {
  std::string name;
  double value = 0;
};

// Prints what a comparison measured (informative, not a figure line), with
// `unit` per second computed from `unitsPerCall`.
void Report(const std::string& name, const Comparison& c, double unitsPerCall,
            const std::string& unit);

// Prints the figures as "name value", one per line.
void PrintFigures(const std::vector<Figure>& figures);

}  // namespace quillbox::bench
