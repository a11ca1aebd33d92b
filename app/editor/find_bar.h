// The find bar under the editor: a search term with its options (match case,
// whole word, regular expression), Previous and Next, and a second row that
// replaces the match or every match. It searches the editor it is given and
// says in its own status text what happened (wrapped around, not found, an
// expression that is not valid, how many were replaced).
//
// The bar does only the searching and the editing; the window decides when
// its commands may run (see editor_view.cpp), so every button and key of the
// bar reaches the window as a signal or a click it connects. Escape, which
// closes the bar from the editor too, is the window's.
#pragma once

#include <QWidget>
#include <optional>

#include "app/editor/text_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillbox::app {

class TFindBar : public QWidget {
  Q_OBJECT

 public:
  TFindBar(QPlainTextEdit* editor, QWidget* parent);

  // Shows the bar with the find field focused and its text selected; the
  // editor's selection, when it lies within one line, becomes the term.
  // OpenForReplace shows the replace row too, OpenForFind hides it.
  void OpenForFind();
  void OpenForReplace();
  // Hides the bar and gives the editor the focus back.
  void Close();

  // Selects the next (or previous) match after (or before) the editor's
  // selection, wrapping around the document once. False when nothing
  // matches or the term is empty or not valid; the status says which.
  bool Find(bool backward);
  // Replaces the selected text when it is a match, then selects the next
  // match. False when there was no match to replace.
  bool ReplaceCurrent();
  // Replaces every match as one undo step; returns how many.
  int ReplaceAll();

  QString Term() const;
  QString Status() const;
  void SetStatus(const QString& text);

  QLineEdit* edFind;
  QPushButton* btnFindPrevious;
  QPushButton* btnFindNext;
  QPushButton* btnFindClose;
  QCheckBox* chkMatchCase;
  QCheckBox* chkWholeWord;
  QCheckBox* chkRegularExpression;
  QLabel* lblFindStatus;
  QWidget* ReplaceRow;
  QLineEdit* edReplace;
  QPushButton* btnReplace;
  QPushButton* btnReplaceAll;

 signals:
  // Enter (forward) and Shift+Enter (backward) in the find field.
  void FindRequested(bool backward);
  // Enter in the replace field.
  void ReplaceRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Open(bool replace);
  void BuildRows();
  void Describe();
  SearchOptions Options() const;
  // The pattern of the term, or nothing (the status then says why).
  std::optional<SearchPattern> Pattern();
  // The match that the editor's selection is exactly, if it is one.
  TextMatch SelectedMatch(const SearchPattern& pattern) const;
  void Select(const TextMatch& match);

  QPlainTextEdit* editor_;
};

}  // namespace quillbox::app
