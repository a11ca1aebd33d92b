/*
 * Finds a term in a document block by block and works out the text that replaces a match.
 * MakePattern turns the term and options into one regular expression, which both search directions
 * run on the text of a single line at a time, so no match crosses a line break. Positions within a
 * line become document positions in InBlock, and the match travels along so that ReplacementFor
 * can read its captures.
 */
#include "app/editor/text_search.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <limits>

namespace quillbox::app {
namespace {

bool IsWordCharacter(const QString& text, qsizetype at) {
  // Positions outside the line count as no word character, so a line's start and end are word
  // edges.
  return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
}

bool Acceptable(const SearchPattern& pattern, const QString& line,
                const QRegularExpressionMatch& match) {
  if (!pattern.wholeWord) return true;
  return !IsWordCharacter(line, match.capturedStart() - 1) &&
         !IsWordCharacter(line, match.capturedEnd());
}

// The first acceptable match in `line` that starts at `offset` or later.
QRegularExpressionMatch FirstInLine(const SearchPattern& pattern, const QString& line,
                                    qsizetype offset) {
  while (offset <= line.size()) {
    // Matching from an offset, not on a cut string, lets lookbehinds see what precedes it. For the
    // whole word cat in "concat cat", the hit at 3 is refused and the one at 7 taken.
    QRegularExpressionMatch match = pattern.expression.match(line, offset);
    if (!match.hasMatch()) break;
    if (Acceptable(pattern, line, match)) return match;
    // Not a whole word here; a later start may be.
    offset = match.capturedStart() + 1;
  }
  return {};
}

// The last acceptable match in `line` that starts before `limit`.
QRegularExpressionMatch LastInLine(const SearchPattern& pattern, const QString& line,
                                   qsizetype limit) {
  QRegularExpressionMatch last;
  qsizetype offset = 0;
  while (offset < limit && offset <= line.size()) {
    QRegularExpressionMatch match = FirstInLine(pattern, line, offset);
    if (!match.hasMatch() || match.capturedStart() >= limit) break;
    last = match;
    // One step on, not past the match, so overlapping matches count: aa in "aaa" is last found at
    // 1.
    offset = match.capturedStart() + 1;
  }
  return last;
}

TextMatch InBlock(const QTextBlock& block, const QRegularExpressionMatch& match) {
  TextMatch found;
  found.start = block.position() + static_cast<int>(match.capturedStart());
  found.length = static_cast<int>(match.capturedLength());
  found.match = match;
  return found;
}

QChar Escaped(QChar c) {
  if (c == 'n') return QChar('\n');
  if (c == 't') return QChar('\t');
  return c;
}

}  // namespace

SearchPattern MakePattern(const QString& term, const SearchOptions& options) {
  SearchPattern pattern;
  pattern.wholeWord = options.wholeWord;
  pattern.regularExpression = options.regularExpression;
  QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
  if (!options.matchCase) flags |= QRegularExpression::CaseInsensitiveOption;
  const QString source = options.regularExpression ? term : QRegularExpression::escape(term);
  pattern.expression = QRegularExpression(source, flags);
  if (!pattern.expression.isValid()) pattern.error = pattern.expression.errorString();
  return pattern;
}

TextMatch FindForward(const QTextDocument& document, const SearchPattern& pattern, int from) {
  if (!pattern.Valid()) return {};
  for (QTextBlock block = document.findBlock(std::max(from, 0)); block.isValid();
       block = block.next()) {
    // The offset matters in the first block; later ones begin at 0.
    const qsizetype offset = std::max(from - block.position(), 0);
    const QString line = block.text();
    if (offset > line.size()) continue;
    const QRegularExpressionMatch match = FirstInLine(pattern, line, offset);
    if (match.hasMatch()) return InBlock(block, match);
  }
  return {};
}

TextMatch FindBackward(const QTextDocument& document, const SearchPattern& pattern, int from) {
  if (!pattern.Valid()) return {};
  QTextBlock block = document.findBlock(from);
  if (!block.isValid()) block = document.lastBlock();
  for (; block.isValid(); block = block.previous()) {
    // With lines "ab" and "cd" and a start of 4, "cd" begins at 3 and gets limit 1, while "ab" is
    // searched whole.
    const qsizetype limit = from - block.position() <= block.length()
                                ? from - block.position()
                                : std::numeric_limits<qsizetype>::max();
    const QRegularExpressionMatch match = LastInLine(pattern, block.text(), limit);
    if (match.hasMatch()) return InBlock(block, match);
  }
  return {};
}

QString ReplacementFor(const SearchPattern& pattern, const QString& replacement,
                       const TextMatch& found) {
  if (!pattern.regularExpression) return replacement;
  QString text;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    // A backslash at the very end stands for itself.
    if (c != '\\' || i + 1 == replacement.size()) {
      text += c;
      continue;
    }
    const QChar next = replacement[++i];
    if (next.isDigit()) {
      // One digit is read, so \12 is capture 1 followed by a 2, and \0 is the whole match. A group
      // that took no part gives empty text.
      text += found.match.captured(next.digitValue());
    } else {
      text += Escaped(next);
    }
  }
  return text;
}

}  // namespace quillbox::app
