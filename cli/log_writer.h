// The log on standard error, in one of two forms: text as the window writes
// it ("13:18:22 - Encrypting ..."), or JSON for scripts, one object per line,
// so that a script need not parse English:
//   a log line   {"time": "2026-12-18T13:18:22+01:00", "level": "info",
//                 "message": "Encrypting ..."}
//   a file       {"time": ..., "level": "info", "file": "a.txt",
//                 "outcome": "done"}
//   the summary  {"time": ..., "level": "info", "summary": {"verb":
//                 "encrypted", "done": 1, "skipped": 0, "kept_unverified": 0,
//                 "random_data": 0, "failed": 0}, "message": "1 encrypted, ..."}
// A file's or a summary's level is its worst outcome's: "error" for a
// failure or a likely wrong password, "warning" for a file skipped, refused
// or kept unverified. Both forms escape control characters in names the same
// way (see platform/escaped_text.h).
#pragma once

#include <cstdio>
#include <string>

#include "containers/core/outcome.h"

namespace quillbox::containers {
class BatchSummary;
}

namespace quillbox::cli {

enum class LogFormat { Text, Json };

// "info" for what happened, "warning" for a note about what an operation
// cannot promise on this storage or a file not done, "error" for a failure.
enum class LogLevel { Info, Warning, Error };

class LogWriter {
 public:
  explicit LogWriter(LogFormat format, std::FILE* out = stderr) : format_(format), out_(out) {}

  void Line(LogLevel level, const std::string& message);
  // A file counted in the summary; the text form has said it in its lines.
  void File(const std::string& path, containers::Outcome outcome);
  void Summary(const containers::BatchSummary& summary);

 private:
  LogFormat format_;
  std::FILE* out_;
};

}  // namespace quillbox::cli
