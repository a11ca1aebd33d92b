// The editor's view: the find bar under the editor and its keys, word wrap,
// zoom, Go to Line, and the cursor's line and column in the status bar.
//
// Nothing here may cost time in proportion to the document on an ordinary
// keystroke: a document can be tens of megabytes. The cursor's place comes
// from its block, which the document finds without counting lines.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "app/control_setup.h"
#include "app/editor/find_bar.h"
#include "app/main_form.h"

namespace quillbox::app {
namespace {

// A line longer than this is counted in UTF-16 units rather than copied on
// every cursor move to count its characters.
constexpr int kLongLine = 10000;

// The cursor's column, from 1, in characters: a tab is one, and so is a
// character outside the Basic Multilingual Plane.
int Column(const QTextCursor& cursor) {
  const int units = cursor.positionInBlock();
  if (cursor.block().length() > kLongLine) return units + 1;
  const QString before = cursor.block().text().left(units);
  const auto pairs =
      std::count_if(before.begin(), before.end(), [](QChar c) { return c.isLowSurrogate(); });
  return units - static_cast<int>(pairs) + 1;
}

}  // namespace

void TMainForm::BuildEditorView() {
  editorFontSize_ = MemoEditor->font().pointSizeF();
  FindBar = new TFindBar(MemoEditor, TabSheetEdit);
  static_cast<QVBoxLayout*>(TabSheetEdit->layout())->addWidget(FindBar);

  StatusCursor = new QLabel(StatusBar1);
  StatusCursor->setObjectName("StatusCursor");
  StatusCursor->setTextFormat(Qt::PlainText);
  StatusCursor->setAccessibleName("Cursor position");
  StatusCursor->setAccessibleDescription("The line and column of the cursor in the text");
  StatusBar1->addPermanentWidget(StatusCursor);

  MemoEditorCursorMove();
}

// The find bar's own requests (Enter in its fields), the cursor's place and
// the page shown; the commands are rows of the command table.
void TMainForm::ConnectEditorView() {
  connect(FindBar, &TFindBar::FindRequested, this, [this](bool backward) {
    Guard("Find", [this, backward] { backward ? FindPreviousClick() : FindNextClick(); });
  });
  connect(FindBar, &TFindBar::ReplaceRequested, this,
          Guarded("Replace", &TMainForm::btnReplaceClick));
  connect(MemoEditor, &QPlainTextEdit::cursorPositionChanged, this,
          Guarded("Edit", &TMainForm::MemoEditorCursorMove));
  connect(PageControl1, &QTabWidget::currentChanged, this,
          Guarded("Show", &TMainForm::ShowStatusCursor));
  connect(ClientPages, &QStackedWidget::currentChanged, this,
          Guarded("Show", &TMainForm::ShowStatusCursor));
  ShowStatusCursor();
}

bool TMainForm::EditorShown() const {
  return !state_.locked && PageControl1->currentWidget() == TabSheetEdit;
}

bool TMainForm::MayChangeText() {
  if (MemoEditor->isReadOnly() || state_.Busy() || state_.locked) {
    FindBar->SetStatus("The text cannot be changed now");
    return false;
  }
  return true;
}

void TMainForm::actFindClick() {
  if (!EditorShown()) return;
  FindBar->OpenForFind();
  SetFindBarOpen(true);
}

void TMainForm::actReplaceClick() {
  if (!EditorShown()) return;
  FindBar->OpenForReplace();
  SetFindBarOpen(true);
}

void TMainForm::FindNextClick() {
  FindFromKey(false);
}

void TMainForm::FindPreviousClick() {
  FindFromKey(true);
}

// F3 and Shift+F3 search for the last term even with the bar closed; without
// a term they open the bar to ask for one, and a search that finds nothing
// opens it to say so.
void TMainForm::FindFromKey(bool backward) {
  if (!EditorShown()) return;
  if (FindBar->Term().isEmpty()) {
    actFindClick();
    return;
  }
  if (FindBar->Find(backward) || FindBar->isVisible()) return;
  FindBar->show();
  SetFindBarOpen(true);
}

void TMainForm::btnReplaceClick() {
  if (!EditorShown() || !MayChangeText()) return;
  FindBar->ReplaceCurrent();
}

void TMainForm::btnReplaceAllClick() {
  if (!EditorShown() || !MayChangeText()) return;
  FindBar->ReplaceAll();
}

void TMainForm::FindCloseClick() {
  FindBar->Close();
  SetFindBarOpen(false);
}

void TMainForm::SetFindBarOpen(bool open) {
  state_.findBarOpen = open;
  ApplyState();
}

void TMainForm::mnuWordWrapClick() {
  MemoEditor->setLineWrapMode(mnuWordWrap->isChecked() ? QPlainTextEdit::WidgetWidth
                                                       : QPlainTextEdit::NoWrap);
}

double TMainForm::EditorFontSize() const {
  return MemoEditor->font().pointSizeF();
}

void TMainForm::SetEditorFontSize(double points) {
  if (!EditorShown() || editorFontSize_ <= 0) return;
  QFont font = MemoEditor->font();
  font.setPointSizeF(std::clamp(points, kMinFontSize, kMaxFontSize));
  MemoEditor->setFont(font);
}

void TMainForm::ZoomIn() {
  SetEditorFontSize(EditorFontSize() + 1);
}

void TMainForm::ZoomOut() {
  SetEditorFontSize(EditorFontSize() - 1);
}

void TMainForm::ZoomReset() {
  SetEditorFontSize(editorFontSize_);
}

void TMainForm::GoToLineClick() {
  // A modal dialog during a batch would hold the run up until it closes.
  if (!EditorShown() || state_.Busy()) return;
  QTextDocument* document = MemoEditor->document();
  const int lines = document->blockCount();
  const std::optional<int> line =
      dialogs_->AskLineNumber(MemoEditor->textCursor().blockNumber() + 1, lines);
  if (!line || *line < 1 || *line > lines) return;
  MemoEditor->setTextCursor(QTextCursor(document->findBlockByNumber(*line - 1)));
  MemoEditor->centerCursor();
  MemoEditor->setFocus();
}

void TMainForm::MemoEditorCursorMove() {
  const QTextCursor cursor = MemoEditor->textCursor();
  StatusCursor->setText(QString("Ln %1, Col %2").arg(cursor.blockNumber() + 1).arg(Column(cursor)));
}

// The cursor's place means something only beside the editor.
void TMainForm::ShowStatusCursor() {
  StatusCursor->setVisible(EditorShown());
}

}  // namespace quillbox::app
