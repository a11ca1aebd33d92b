/*
 * Turns a bar-separated filter into label and pattern pairs: the text is cut at its bars, the
 * pieces are paired in order, and each pattern list is rewritten blank-separated.
 */
#include "app/dialogs/file_dialog.h"

namespace quillbox::app {
namespace {

// Empty pieces are kept, so "A||B" gives three and the pairing does not shift.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// Semicolons separate patterns in the filters; the dialog takes blanks.
std::string DialogPatterns(const std::string& patterns) {
  // "*.txt;;*.*" comes out as "*.txt *": the empty pattern is dropped.
  std::string out;
  for (std::size_t start = 0; start <= patterns.size();) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    start = end + 1;
    if (pattern == "*.*") pattern.assign(1, '*');
    if (pattern.empty()) continue;
    if (!out.empty()) out += ' ';
    out += pattern;
  }
  if (out.empty()) out.push_back('*');
  return out;
}

}  // namespace

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  if (filter.empty()) return entries;
  const std::vector<std::string> parts = SplitBars(filter);
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    // An odd last label gets an empty pattern list, which DialogPatterns turns into "*".
    const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    entries.push_back({parts[i], DialogPatterns(patterns)});
  }
  return entries;
}

}  // namespace quillbox::app
