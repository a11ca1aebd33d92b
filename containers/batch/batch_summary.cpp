/*
 * Tallies the outcome of each file and turns the tallies into one line of text, either with fixed
 * counts or with the zero ones dropped, worded by whether the command writes files.
 */
#include "containers/batch/batch_summary.h"

namespace quillbox::containers {

void BatchSummary::Add(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done:
      ++done_;
      return;
    // Both land in one count, so the line can't tell a refused file from a skipped one.
    case Outcome::Skipped:
    case Outcome::Refused:
      ++skipped_;
      return;
    case Outcome::KeptUnverified:
      ++kept_;
      return;
    case Outcome::LikelyWrongPassword:
      ++randomLooking_;
      return;
    case Outcome::Failed:
      ++failed_;
      return;
  }
}

std::string BatchSummary::Text() const {
  return form_ == Form::EveryCount ? EveryCountText() : WhatHappenedText();
}

std::string BatchSummary::EveryCountText() const {
  const char* const random =
      writes_ ? " not written (random data), " : " random data (wrong password?), ";
  // Left out at 0 even in this form; otherwise it brings its own trailing comma, as in "3 not
  // written (random data), " before "0 failed".
  const std::string withheld = randomLooking_ == 0 ? "" : std::to_string(randomLooking_) + random;
  return std::to_string(done_) + " " + verb_ + ", " + std::to_string(skipped_) + " skipped, " +
         std::to_string(kept_) + (writes_ ? " kept unverified, " : " unverified, ") + withheld +
         std::to_string(failed_) + " failed";
}

std::string BatchSummary::WhatHappenedText() const {
  // Stated even at 0, so every later part can start with a comma: "0 encrypted, 1 failed".
  std::string text = std::to_string(done_) + " " + verb_;
  const auto add = [&text](int count, const char* what) {
    if (count > 0) text += ", " + std::to_string(count) + what;
  };
  add(skipped_, " skipped");
  add(kept_, writes_ ? " kept unverified" : " unverified");
  add(randomLooking_, writes_ ? " not written (random data)" : " random data (wrong password?)");
  add(failed_, " failed");
  return text;
}

}  // namespace quillbox::containers
