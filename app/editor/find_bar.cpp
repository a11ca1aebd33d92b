/*
 * Searches and edits the text of the editor it was given, driven by a term and three options. Its
 * signals for Enter go out to the editor part, which checks whether the command may run and then
 * calls back into Find or ReplaceCurrent. Each search builds a fresh pattern from the fields, asks
 * the text search for a match and turns it into the editor's selection. That selection is the
 * state between calls: the next search starts from its edges, and a replacement works on it. The
 * bar keeps no match of its own, so the user may edit or move the cursor between two steps.
 */
#include "app/editor/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/common/control_setup.h"

namespace quillbox::app {
namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // The editor keeps its place in the tab order; the bar's buttons are
  // reached by their keys (Enter, F3, Escape) or the mouse.
  button->setAutoDefault(false);
  return button;
}

QCheckBox* Option(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& placeholder) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setPlaceholderText(placeholder);
  return field;
}

}  // namespace

// BuildRows has to come first, since Describe and the connections use the widgets it creates. The
// hide at the end is explicit, so showing the parent does not bring the bar up with it.
TFindBar::TFindBar(QPlainTextEdit* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setObjectName("FindBar");
  BuildRows();
  Describe();
  // The find field needs a filter because QLineEdit's returnPressed does not tell whether Shift
  // was held. The replace field has one meaning for Enter, so its signal is passed straight on.
  edFind->installEventFilter(this);
  connect(edReplace, &QLineEdit::returnPressed, this, &TFindBar::ReplaceRequested);
  // A status about the last search no longer holds once the search changes.
  connect(edFind, &QLineEdit::textChanged, this, [this] { SetStatus({}); });
  for (QCheckBox* box : {chkMatchCase, chkWholeWord, chkRegularExpression}) {
    connect(box, &QCheckBox::toggled, this, [this] { SetStatus({}); });
  }
  hide();
}

void TFindBar::BuildRows() {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 3, 4, 3);
  rows->setSpacing(3);

  auto* findRow = new QHBoxLayout;
  edFind = Field(this, "edFind", "Find");
  btnFindPrevious = Button(this, "btnFindPrevious", "Previous");
  btnFindNext = Button(this, "btnFindNext", "Next");
  btnFindClose = Button(this, "btnFindClose", QString(QChar(0x2715)));
  btnFindClose->setFlat(true);
  // A square the height of the field, not a button's usual width.
  btnFindClose->setFixedWidth(edFind->sizeHint().height());
  btnFindClose->setToolTip("Close the find bar (Esc)");
  btnFindPrevious->setToolTip("Find the previous match (Shift+F3)");
  btnFindNext->setToolTip("Find the next match (F3)");
  findRow->addWidget(edFind, 1);
  findRow->addWidget(btnFindPrevious);
  findRow->addWidget(btnFindNext);
  findRow->addWidget(btnFindClose);
  rows->addLayout(findRow);

  auto* optionRow = new QHBoxLayout;
  // Alt with the marked letter ticks an option while the bar shows.
  chkMatchCase = Option(this, "chkMatchCase", "Match &case");
  chkWholeWord = Option(this, "chkWholeWord", "&Whole word");
  chkRegularExpression = Option(this, "chkRegularExpression", "Regular e&xpression");
  lblFindStatus = new QLabel(this);
  lblFindStatus->setObjectName("lblFindStatus");
  // Qt would otherwise guess from the text whether it is markup; messages must appear letter for
  // letter.
  lblFindStatus->setTextFormat(Qt::PlainText);
  // A long message (an expression's error) never widens the window.
  lblFindStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lblFindStatus->setMinimumWidth(0);
  optionRow->addWidget(chkMatchCase);
  optionRow->addWidget(chkWholeWord);
  optionRow->addWidget(chkRegularExpression);
  optionRow->addWidget(lblFindStatus, 1);
  rows->addLayout(optionRow);

  ReplaceRow = new QWidget(this);
  ReplaceRow->setObjectName("ReplaceRow");
  auto* replaceRow = new QHBoxLayout(ReplaceRow);
  // A widget's layout gets margins from the style, while the nested find row has none; without
  // zeros the two rows would not line up.
  replaceRow->setContentsMargins(0, 0, 0, 0);
  edReplace = Field(ReplaceRow, "edReplace", "Replace with");
  edReplace->setToolTip("With a regular expression, \\1 to \\9 stand for its captures");
  btnReplace = Button(ReplaceRow, "btnReplace", "Replace");
  btnReplaceAll = Button(ReplaceRow, "btnReplaceAll", "Replace All");
  replaceRow->addWidget(edReplace, 1);
  replaceRow->addWidget(btnReplace);
  replaceRow->addWidget(btnReplaceAll);
  rows->addWidget(ReplaceRow);

  // The replace row's buttons stand under the find row's.
  for (auto [above, below] :
       {std::pair{btnFindPrevious, btnReplace}, {btnFindNext, btnReplaceAll}}) {
    // Both buttons of a pair take the wider size hint: with hints of 70 and 90 both become 90, so
    // neither caption is cut.
    const int width = std::max(above->sizeHint().width(), below->sizeHint().width());
    above->setFixedWidth(width);
    below->setFixedWidth(width);
  }
  findRow->setSpacing(6);
  replaceRow->setSpacing(6);
  // This row has no close button, so it ends in a gap of that button's width plus the spacing
  // before it. The width is read here and must already be fixed.
  replaceRow->addSpacing(btnFindClose->width() + 6);
}

void TFindBar::Describe() {
  // The namespace has to be named, because inside the class the member of the same name hides the
  // free function.
  app::Describe({
      {edFind, "Find", "The text or regular expression to find in the document"},
      {btnFindPrevious, "Find Previous", "Select the previous match, wrapping around"},
      {btnFindNext, "Find Next", "Select the next match, wrapping around"},
      {btnFindClose, "Close Find", "Close the find bar and return to the text"},
      {chkMatchCase, "Match case", "Find only text with the same capitals"},
      {chkWholeWord, "Whole word", "Find only matches that are whole words"},
      {chkRegularExpression, "Regular expression", "Read the term as a regular expression"},
      {lblFindStatus, "Find status", "What the last search found"},
      {edReplace, "Replace with", "The text that replaces a match"},
      {btnReplace, "Replace", "Replace the selected match and find the next"},
      {btnReplaceAll, "Replace All", "Replace every match in the document"},
  });
}

void TFindBar::OpenForFind() {
  Open(false);
}

void TFindBar::OpenForReplace() {
  Open(true);
}

// An empty selection, or one over several lines, leaves the previous term in place. The status is
// cleared here as well, because setting the same term again sends no textChanged.
void TFindBar::Open(bool replace) {
  const QTextCursor cursor = editor_->textCursor();
  const QString selected = cursor.selectedText();
  // selectedText marks line breaks as paragraph separators; a term is one line.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) &&
      !selected.contains(QChar::LineSeparator)) {
    // The selection is meant literally, so in expression mode a selected a.b becomes a\.b and does
    // not match "axb".
    edFind->setText(chkRegularExpression->isChecked() ? QRegularExpression::escape(selected)
                                                      : selected);
  }
  ReplaceRow->setVisible(replace);
  SetStatus({});
  show();
  edFind->setFocus();
  // With the whole term selected, typing replaces it at once.
  edFind->selectAll();
}

// The term and the options stay in their fields, which is what lets F3 go on searching while the
// bar is hidden.
void TFindBar::Close() {
  hide();
  editor_->setFocus();
}

QString TFindBar::Term() const {
  return edFind->text();
}

QString TFindBar::Status() const {
  return lblFindStatus->text();
}

void TFindBar::SetStatus(const QString& text) {
  lblFindStatus->setText(text);
  // The label may be narrower than its message, so the tooltip carries the full text.
  lblFindStatus->setToolTip(text);
}

SearchOptions TFindBar::Options() const {
  // The values are given by position, so their order must follow that of the fields in
  // SearchOptions.
  return {chkMatchCase->isChecked(), chkWholeWord->isChecked(), chkRegularExpression->isChecked()};
}

std::optional<SearchPattern> TFindBar::Pattern() {
  if (Term().isEmpty()) {
    SetStatus({});
    return std::nullopt;
  }
  SearchPattern pattern = MakePattern(Term(), Options());
  if (!pattern.Valid()) {
    SetStatus("Invalid regular expression: " + pattern.error);
    return std::nullopt;
  }
  return pattern;
}

// Forward starts at the selection's end, backward takes matches that start before its beginning.
// In "cat cat" with the cursor at 0, "cat" is selected at 0, then at 4; a third search from 7
// finds nothing and wraps to 0.
bool TFindBar::Find(bool backward) {
  const std::optional<SearchPattern> pattern = Pattern();
  if (!pattern) return false;
  const QTextDocument& document = *editor_->document();
  const QTextCursor cursor = editor_->textCursor();
  TextMatch found;
  if (backward) {
    found = FindBackward(document, *pattern, cursor.selectionStart());
  } else {
    found = FindForward(document, *pattern, cursor.selectionEnd());
    // An empty match where the cursor stands would be found again and again.
    if (found.Found() && found.length == 0 && found.start == cursor.position() &&
        !cursor.hasSelection()) {
      // For x* in "abc" with the cursor at 0, the empty match at 0 is passed over and the one at 1
      // is taken.
      found = FindForward(document, *pattern, found.start + 1);
    }
  }
  QString status;
  if (!found.Found()) {
    // The second search covers the whole document, so a sole match that is already selected is
    // found again and reported as wrapped. The character count includes the final paragraph
    // separator, which puts the backward start behind even an empty match at the very end.
    found = backward ? FindBackward(document, *pattern, document.characterCount())
                     : FindForward(document, *pattern, 0);
    status = backward ? "Wrapped around to the end" : "Wrapped around to the start";
  }
  if (!found.Found()) {
    SetStatus("Not found");
    return false;
  }
  Select(found);
  SetStatus(status);
  return true;
}

// The search runs on the document, not on the selected string, so whole-word checks and
// lookarounds see the text around the selection. Both ends must agree: with "cat" selected in
// "cats", the expression cats? matches one character more and is refused. The match returned
// carries the captures the replacement needs.
TextMatch TFindBar::SelectedMatch(const SearchPattern& pattern) const {
  const QTextCursor cursor = editor_->textCursor();
  if (!cursor.hasSelection()) return {};
  const TextMatch found = FindForward(*editor_->document(), pattern, cursor.selectionStart());
  const bool exact =
      found.start == cursor.selectionStart() && found.start + found.length == cursor.selectionEnd();
  return exact ? found : TextMatch();
}

void TFindBar::Select(const TextMatch& match) {
  QTextCursor cursor(editor_->document());
  cursor.setPosition(match.start);
  // The anchor stays at the start and the cursor ends behind the match; the editor takes the
  // selection over through setTextCursor, as textCursor hands out copies.
  cursor.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
  editor_->setTextCursor(cursor);
}

bool TFindBar::ReplaceCurrent() {
  const std::optional<SearchPattern> pattern = Pattern();
  if (!pattern) return false;
  const TextMatch current = SelectedMatch(*pattern);
  if (!current.Found()) {
    // Nothing selected to replace yet: the first press shows what it would.
    Find(false);
    return false;
  }
  QTextCursor cursor = editor_->textCursor();
  // insertText replaces the selection and leaves the cursor behind the new text, so the search
  // that follows does not start inside it. That search sets the status; the result stays true even
  // if it finds no further match.
  cursor.insertText(ReplacementFor(*pattern, edReplace->text(), current));
  editor_->setTextCursor(cursor);
  Find(false);
  return true;
}

int TFindBar::ReplaceAll() {
  const std::optional<SearchPattern> pattern = Pattern();
  if (!pattern) return 0;
  QTextDocument& document = *editor_->document();
  const QString replacement = edReplace->text();
  QTextCursor edit(&document);
  int count = 0;
  edit.beginEditBlock();
  int from = 0;
  // Each search runs on the text as already changed, so the start must move by the length put in,
  // not the length matched. Replacing a with aa in "aba" gives "aaba" and goes on from 2, finds
  // the a at 3, and ends with "aabaa" and a count of 2.
  for (TextMatch found = FindForward(document, *pattern, from); found.Found();
       found = FindForward(document, *pattern, from)) {
    edit.setPosition(found.start);
    edit.setPosition(found.start + found.length, QTextCursor::KeepAnchor);
    const QString text = ReplacementFor(*pattern, replacement, found);
    edit.insertText(text);
    ++count;
    // Past what was put in, and past an empty match, which would match again.
    from = found.start + static_cast<int>(text.size()) + (found.length == 0 ? 1 : 0);
  }
  edit.endEditBlock();
  SetStatus(count == 0   ? QString("Not found")
            : count == 1 ? QString("Replaced 1 match")
                         : QString("Replaced %1 matches").arg(count));
  return count;
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edFind && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Return is the main key and Enter the one on the keypad. Returning true keeps the key press
    // from the field itself.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit FindRequested(key->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillbox::app
