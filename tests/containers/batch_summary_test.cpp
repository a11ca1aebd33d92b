// The summary line in both its forms: the command line's names every count
// (scripts read it), the window's only what happened.
#include <gtest/gtest.h>

#include <vector>

#include "containers/batch/batch_summary.h"

namespace qc = quillbox::containers;
using qc::Outcome;

namespace {

// One list of outcomes with the line expected in each form, so that both forms are judged on the
// same input.
struct SummaryCase {
  // Reaches the summary only when `verification` is false; in the verification row it merely
  // labels the case, since ForVerification is given no verb.
  const char* verb;
  bool verification;
  std::vector<Outcome> outcomes;
  const char* everyCount;
  const char* whatHappened;
};

// Refused counts as skipped: one Skipped and one Refused read "2 skipped". The random data count
// appears only when it is not zero, even in the form that spells out the other zeros, while the
// first count stays in both forms, as in "0 deleted".
const SummaryCase kCases[] = {
    {"encrypted",
     false,
     {Outcome::Done, Outcome::Done, Outcome::Done},
     "3 encrypted, 0 skipped, 0 kept unverified, 0 failed",
     "3 encrypted"},
    {"encrypted",
     false,
     {Outcome::Done, Outcome::Failed, Outcome::Done, Outcome::Done},
     "3 encrypted, 0 skipped, 0 kept unverified, 1 failed",
     "3 encrypted, 1 failed"},
    {"deleted", false, {}, "0 deleted, 0 skipped, 0 kept unverified, 0 failed", "0 deleted"},
    {"decrypted",
     false,
     {Outcome::Done, Outcome::Skipped, Outcome::Refused, Outcome::KeptUnverified,
      Outcome::LikelyWrongPassword, Outcome::Failed},
     "1 decrypted, 2 skipped, 1 kept unverified, 1 not written (random data), 1 failed",
     "1 decrypted, 2 skipped, 1 kept unverified, 1 not written (random data), 1 failed"},
    {"decrypted",
     false,
     {Outcome::LikelyWrongPassword, Outcome::LikelyWrongPassword},
     "0 decrypted, 0 skipped, 0 kept unverified, 2 not written (random data), 0 failed",
     "0 decrypted, 2 not written (random data)"},
    {"verified",
     true,
     {Outcome::Done, Outcome::KeptUnverified, Outcome::LikelyWrongPassword},
     "1 verified, 0 skipped, 1 unverified, 1 random data (wrong password?), 0 failed",
     "1 verified, 1 unverified, 1 random data (wrong password?)"},
};

// Builds a new summary on each call, so no count carries over from one form or case to the next.
qc::BatchSummary Made(const SummaryCase& c, qc::BatchSummary::Form form) {
  qc::BatchSummary summary =
      c.verification ? qc::BatchSummary::ForVerification(form) : qc::BatchSummary(c.verb, form);
  for (const Outcome outcome : c.outcomes) summary.Add(outcome);
  return summary;
}

TEST(BatchSummary, EachFormSaysWhatItPromises) {
  for (const SummaryCase& c : kCases) {
    EXPECT_EQ(Made(c, qc::BatchSummary::Form::EveryCount).Text(), c.everyCount);
    EXPECT_EQ(Made(c, qc::BatchSummary::Form::WhatHappened).Text(), c.whatHappened);
  }
}

// The command line's form is the default: a caller that names no form gets
// the documented line.
TEST(BatchSummary, TheCommandLinesFormIsTheDefault) {
  // A single outcome is enough to tell the forms apart: WhatHappened would give just "1
  // encrypted", without the zero counts.
  qc::BatchSummary summary("encrypted");
  summary.Add(Outcome::Done);
  EXPECT_EQ(summary.Text(), "1 encrypted, 0 skipped, 0 kept unverified, 0 failed");
}

}  // namespace
