// The one line that ends every multi-file command, in the window and in the
// command-line companion alike: "12 encrypted, 1 skipped, 2 kept unverified,
// 0 failed"; a decryption whose outputs looked like random data (and were not
// written) says so before the failures: "..., 3 not written (random data), 0
// failed". A verification counts the same outcomes in its own words.
#pragma once

#include <string>

#include "containers/core/outcome.h"

namespace quillbox::containers {

class BatchSummary {
 public:
  // `verb` names what Done means for this command: "encrypted", "decrypted",
  // "deleted".
  explicit BatchSummary(std::string verb) : verb_(std::move(verb)) {}
  // A verification keeps nothing and writes nothing, and says so: "3
  // verified, 0 skipped, 1 unverified, 1 random data (wrong password?), 0
  // failed".
  static BatchSummary ForVerification() {
    BatchSummary summary("verified");
    summary.writes_ = false;
    return summary;
  }

  // Counts one file. A file the command never reached (the batch ended
  // early on an error or a cancel) is not counted at all.
  void Add(Outcome outcome);

  int Done() const { return done_; }
  int Skipped() const { return skipped_; }  // skipped and refused
  int KeptUnverified() const { return kept_; }
  // Outputs withheld as random data: the password was probably wrong.
  int RandomLooking() const { return randomLooking_; }
  int Failed() const { return failed_; }

  std::string Text() const;

 private:
  std::string verb_;
  bool writes_ = true;
  int done_ = 0, skipped_ = 0, kept_ = 0, randomLooking_ = 0, failed_ = 0;
};

}  // namespace quillbox::containers
