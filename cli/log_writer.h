// The log on standard error, in one of two forms: text as the window writes
// it ("13:18:22 - Encrypting ..."), or JSON for scripts, one object per line
// ({"time": "2026-12-18T13:18:22+01:00", "level": "info", "message": "..."}),
// so that a script need not parse English. Both escape control characters
// in names the same way (see platform/escaped_text.h).
#pragma once

#include <cstdio>
#include <string>

namespace quillbox::cli {

enum class LogFormat { Text, Json };

// "info" for what happened, "warning" for a note about what an operation
// cannot promise on this storage.
enum class LogLevel { Info, Warning };

class LogWriter {
 public:
  explicit LogWriter(LogFormat format, std::FILE* out = stderr) : format_(format), out_(out) {}

  void Line(LogLevel level, const std::string& message);

 private:
  LogFormat format_;
  std::FILE* out_;
};

}  // namespace quillbox::cli
