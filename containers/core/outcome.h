// How one per-file operation ended, for callers that count results (the
// command-line companion's exit status, the batch summary line). The log
// lines say the same in words.
#pragma once

namespace quillbox::containers {

enum class Outcome {
  Done,     // the file was processed (a decryption's output was also verified)
  Skipped,  // nothing was done: missing file, no password, wrong kind of name, link...
  Refused,  // the file does not qualify: too large, too short, name cannot be read
  Failed,   // something went wrong and was logged; the user's data is as it was
  // Decrypted, but nothing in the output proves the password right (it may
  // be a random-looking file): both the output and the container were kept,
  // or the same output was there already.
  KeptUnverified,
  // Decrypted, but the output looks like the noise a wrong password gives:
  // nothing was written, and the container was kept.
  LikelyWrongPassword,
};

}  // namespace quillbox::containers
