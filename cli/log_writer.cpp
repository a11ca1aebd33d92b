#include "cli/log_writer.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/escaped_text.h"

namespace quillbox::cli {
namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// RFC 3339: "2026-12-18T13:18:22+01:00".
std::string Rfc3339(const std::tm& local) {
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  const std::string stamp(text);
  const std::size_t minutes = stamp.size() - 2;
  return stamp.substr(0, minutes) + ":" + stamp.substr(minutes);
}

const char* LevelName(LogLevel level) {
  return level == LogLevel::Warning ? "warning" : "info";
}

}  // namespace

void LogWriter::Line(LogLevel level, const std::string& message) {
  const std::tm local = LocalNow();
  const std::string escaped = platform::Escaped(message);
  if (format_ == LogFormat::Text) {
    std::fprintf(out_, "%02d:%02d:%02d - %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                 escaped.c_str());
    return;
  }
  const nlohmann::ordered_json line = {
      {"time", Rfc3339(local)}, {"level", LevelName(level)}, {"message", escaped}};
  std::fprintf(out_, "%s\n", line.dump().c_str());
}

}  // namespace quillbox::cli
