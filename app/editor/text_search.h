// Searching the editor's document: the pattern a search term and its options
// make, the next or previous match from a position, and the text that
// replaces a match.
//
// Every search is a regular expression: a plain term is escaped first. A
// match never spans a line break, because each line (text block) is matched
// on its own. Whole-word matches are those without a letter or digit right
// before or after them, so a term that begins or ends with punctuation still
// finds whole words.
#pragma once

#include <QRegularExpression>
#include <QString>

class QTextDocument;

namespace quillbox::app {

struct SearchOptions {
  bool matchCase = false;
  bool wholeWord = false;
  bool regularExpression = false;
};

// A term compiled under its options; `error` says why an expression is not
// valid (empty when it is).
struct SearchPattern {
  QRegularExpression expression;
  bool wholeWord = false;
  bool regularExpression = false;
  QString error;
  bool Valid() const { return error.isEmpty(); }
};

SearchPattern MakePattern(const QString& term, const SearchOptions& options);

// A match as document positions, with the expression's match inside its line
// (for the captures a replacement refers to).
struct TextMatch {
  int start = -1;
  int length = 0;
  QRegularExpressionMatch match;
  bool Found() const { return start >= 0; }
};

// Forward: the first match that starts at `from` or later. Backward: the last
// match that starts before `from`. Neither wraps around the document.
TextMatch FindForward(const QTextDocument& document, const SearchPattern& pattern, int from);
TextMatch FindBackward(const QTextDocument& document, const SearchPattern& pattern, int from);

// The text that replaces `found`: the replacement as typed for a plain term;
// for an expression, \0 to \9 stand for the captures, \n and \t for a line
// break and a tab, and \\ for a backslash.
QString ReplacementFor(const SearchPattern& pattern, const QString& replacement,
                       const TextMatch& found);

}  // namespace quillbox::app
