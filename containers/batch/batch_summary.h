// The one line that ends every multi-file command. The command line's form
// is documented and scripts read it, so it names every count, 0 or not: "12
// encrypted, 1 skipped, 2 kept unverified, 0 failed"; a decryption whose
// outputs looked like random data (and were not written) says so before the
// failures: "..., 3 not written (random data), 0 failed". A verification
// counts the same outcomes in its own words.
//
// The window's form is read by a person and lists only what happened: the
// files done, then each other count that is not 0 ("3 encrypted", "3
// encrypted, 1 failed"); a "0 kept unverified" there reads like a warning
// about nothing.
#pragma once

#include <string>
#include <utility>

#include "containers/core/outcome.h"

namespace quillbox::containers {

class BatchSummary {
 public:
  enum class Form {
    EveryCount,    // the command line's
    WhatHappened,  // the window's
  };

  // `verb` names what Done means for this command: "encrypted", "decrypted",
  // "deleted".
  explicit BatchSummary(std::string verb, Form form = Form::EveryCount)
      : verb_(std::move(verb)), form_(form) {}
  // A verification keeps nothing and writes nothing, and says so: "3
  // verified, 0 skipped, 1 unverified, 1 random data (wrong password?), 0
  // failed".
  static BatchSummary ForVerification(Form form = Form::EveryCount) {
    BatchSummary summary("verified", form);
    summary.writes_ = false;
    return summary;
  }

  // Counts one file. A file the command never reached (the batch ended
  // early on an error or a cancel) is not counted at all.
  void Add(Outcome outcome);

  const std::string& Verb() const { return verb_; }
  int Done() const { return done_; }
  int Skipped() const { return skipped_; }  // skipped and refused
  int KeptUnverified() const { return kept_; }
  // Outputs withheld as random data: the password was probably wrong.
  int RandomLooking() const { return randomLooking_; }
  int Failed() const { return failed_; }

  // The line in the summary's form.
  std::string Text() const;

 private:
  std::string EveryCountText() const;
  std::string WhatHappenedText() const;

  std::string verb_;
  Form form_;
  bool writes_ = true;
  int done_ = 0, skipped_ = 0, kept_ = 0, randomLooking_ = 0, failed_ = 0;
};

}  // namespace quillbox::containers
