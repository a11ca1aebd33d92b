/*
 * Writes the log to the stream held in out_, either as text or as one JSON object per line. Line
 * handles free messages in both forms, and Summary falls back on it for text, while File writes in
 * JSON only. The helpers above the class methods supply the local time and map levels and outcomes
 * to the words a script reads. No state passes from one call to the next.
 */
#include "cli/log_writer.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "containers/batch/batch_summary.h"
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
  // %z gives the offset without a colon, so one goes in before its last two digits:
  // "2026-12-18T13:18:22+0100" has 24 characters, is cut at 22 and ends in "+01:00".
  const std::size_t minutes = stamp.size() - 2;
  return stamp.substr(0, minutes) + ":" + stamp.substr(minutes);
}

using containers::Outcome;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Info:
      break;
  }
  return "info";
}

// An outcome without a case of its own here ends up as an error, so it cannot pass for a success.
LogLevel LevelOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done:
      return LogLevel::Info;
    case Outcome::Skipped:
    case Outcome::Refused:
    case Outcome::KeptUnverified:
      return LogLevel::Warning;
    case Outcome::Failed:
    case Outcome::LikelyWrongPassword:
      break;
  }
  return LogLevel::Error;
}

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done:
      return "done";
    case Outcome::Skipped:
      return "skipped";
    case Outcome::Refused:
      return "refused";
    case Outcome::KeptUnverified:
      return "kept-unverified";
    case Outcome::LikelyWrongPassword:
      return "likely-wrong-password";
    case Outcome::Failed:
      break;
  }
  return "failed";
}

// The tests run from worst to mildest: with 3 files skipped and 1 failed the level is "error". A
// batch with all these counts at zero is "info".
LogLevel LevelOf(const containers::BatchSummary& summary) {
  if (summary.Failed() > 0 || summary.RandomLooking() > 0) return LogLevel::Error;
  if (summary.Skipped() > 0 || summary.KeptUnverified() > 0) return LogLevel::Warning;
  return LogLevel::Info;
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
  // ordered_json keeps the keys in the order written here; plain json would sort them by name.
  const nlohmann::ordered_json line = {
      {"time", Rfc3339(local)}, {"level", LevelName(level)}, {"message", escaped}};
  std::fprintf(out_, "%s\n", line.dump().c_str());
}

void LogWriter::File(const std::string& path, Outcome outcome) {
  if (format_ == LogFormat::Text) return;
  // "file" starts as null to hold its place before "outcome"; an empty path leaves it null.
  nlohmann::ordered_json line = {{"time", Rfc3339(LocalNow())},
                                 {"level", LevelName(LevelOf(outcome))},
                                 {"file", nullptr},
                                 {"outcome", OutcomeName(outcome)}};
  if (!path.empty()) line["file"] = platform::Escaped(path);
  std::fprintf(out_, "%s\n", line.dump().c_str());
}

void LogWriter::Summary(const containers::BatchSummary& summary) {
  if (format_ == LogFormat::Text) {
    // The level given here does not show, since the text form prints none.
    Line(LogLevel::Info, summary.Text());
    return;
  }
  const nlohmann::ordered_json counts = {{"verb", summary.Verb()},
                                         {"done", summary.Done()},
                                         {"skipped", summary.Skipped()},
                                         {"kept_unverified", summary.KeptUnverified()},
                                         {"random_data", summary.RandomLooking()},
                                         {"failed", summary.Failed()}};
  const nlohmann::ordered_json line = {{"time", Rfc3339(LocalNow())},
                                       {"level", LevelName(LevelOf(summary))},
                                       {"summary", counts},
                                       {"message", summary.Text()}};
  std::fprintf(out_, "%s\n", line.dump().c_str());
}

}  // namespace quillbox::cli
