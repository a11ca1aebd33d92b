// How one per-file operation ended, for callers that count results (the
// command-line companion's exit status). The log lines say the same in words.
#pragma once

namespace quillbox::containers {

enum class Outcome {
  Done,     // the file was processed
  Skipped,  // nothing was done: missing file, no password, wrong kind of name, link...
  Refused,  // the file does not qualify: too large, too short, name cannot be read
  Failed,   // something went wrong and was logged
  Suspect,  // processed, but the result looks wrong (a likely wrong password)
};

}  // namespace quillbox::containers
