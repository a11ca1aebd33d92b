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
#include "app/find_bar.h"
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

  SeparatorView = MenuOptions->insertSeparator(Separator2);
  SeparatorView->setObjectName("SeparatorView");
  mnuWordWrap = new QAction("&Word Wrap", MenuOptions);
  mnuWordWrap->setObjectName("mnuWordWrap");
  mnuWordWrap->setCheckable(true);
  MenuOptions->insertAction(Separator2, mnuWordWrap);

  BuildEditorActions();
  ConnectEditorView();
  MemoEditorCursorMove();
  ShowStatusCursor();
}

void TMainForm::BuildEditorActions() {
  actFind = WindowAction(this, "actFind", "Find", {QKeySequence::Find});
  actReplace = WindowAction(this, "actReplace", "Replace", {QKeySequence(Qt::CTRL | Qt::Key_H)});
  actFindNext = WindowAction(this, "actFindNext", "Find Next", {QKeySequence(Qt::Key_F3)});
  actFindPrevious = WindowAction(this, "actFindPrevious", "Find Previous",
                                 {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
  actZoomIn =
      WindowAction(this, "actZoomIn", "Zoom In",
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
  actZoomOut =
      WindowAction(this, "actZoomOut", "Zoom Out", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  actZoomReset =
      WindowAction(this, "actZoomReset", "Reset Zoom", {QKeySequence(Qt::CTRL | Qt::Key_0)});
  actGoToLine =
      WindowAction(this, "actGoToLine", "Go to Line", {QKeySequence(Qt::CTRL | Qt::Key_G)});
  // Escape belongs to the editor's tab, and only while the bar shows, so that
  // it reaches nothing else.
  actFindClose = new QAction("Close Find", TabSheetEdit);
  actFindClose->setObjectName("actFindClose");
  actFindClose->setShortcut(QKeySequence(Qt::Key_Escape));
  actFindClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  actFindClose->setEnabled(false);
  TabSheetEdit->addAction(actFindClose);
}

void TMainForm::ConnectEditorView() {
  const auto guarded = [this](const char* command, void (TMainForm::*handler)()) {
    return Guarded(command, handler);
  };
  connect(actFind, &QAction::triggered, this, guarded("Find", &TMainForm::actFindClick));
  connect(actReplace, &QAction::triggered, this, guarded("Replace", &TMainForm::actReplaceClick));
  connect(actFindNext, &QAction::triggered, this, guarded("Find", &TMainForm::FindNextClick));
  connect(actFindPrevious, &QAction::triggered, this,
          guarded("Find", &TMainForm::FindPreviousClick));
  connect(FindBar->btnFindNext, &QPushButton::clicked, this,
          guarded("Find", &TMainForm::FindNextClick));
  connect(FindBar->btnFindPrevious, &QPushButton::clicked, this,
          guarded("Find", &TMainForm::FindPreviousClick));
  connect(FindBar, &TFindBar::FindRequested, this, [this](bool backward) {
    Guard("Find", [this, backward] { backward ? FindPreviousClick() : FindNextClick(); });
  });
  connect(FindBar->btnReplace, &QPushButton::clicked, this,
          guarded("Replace", &TMainForm::btnReplaceClick));
  connect(FindBar, &TFindBar::ReplaceRequested, this,
          guarded("Replace", &TMainForm::btnReplaceClick));
  connect(FindBar->btnReplaceAll, &QPushButton::clicked, this,
          guarded("Replace All", &TMainForm::btnReplaceAllClick));
  connect(FindBar->btnFindClose, &QPushButton::clicked, this,
          guarded("Find", &TMainForm::FindCloseClick));
  connect(actFindClose, &QAction::triggered, this, guarded("Find", &TMainForm::FindCloseClick));
  connect(mnuWordWrap, &QAction::triggered, this,
          guarded("Word Wrap", &TMainForm::mnuWordWrapClick));
  connect(actZoomIn, &QAction::triggered, this, guarded("Zoom In", &TMainForm::ZoomIn));
  connect(actZoomOut, &QAction::triggered, this, guarded("Zoom Out", &TMainForm::ZoomOut));
  connect(actZoomReset, &QAction::triggered, this, guarded("Zoom", &TMainForm::ZoomReset));
  connect(actGoToLine, &QAction::triggered, this, guarded("Go to Line", &TMainForm::GoToLineClick));
  connect(MemoEditor, &QPlainTextEdit::cursorPositionChanged, this,
          guarded("Edit", &TMainForm::MemoEditorCursorMove));
  connect(PageControl1, &QTabWidget::currentChanged, this,
          guarded("Show", &TMainForm::ShowStatusCursor));
  connect(ClientPages, &QStackedWidget::currentChanged, this,
          guarded("Show", &TMainForm::ShowStatusCursor));
}

bool TMainForm::EditorShown() const {
  return !locked_ && PageControl1->currentWidget() == TabSheetEdit;
}

bool TMainForm::MayChangeText() {
  if (MemoEditor->isReadOnly() || busy_ || locked_) {
    FindBar->SetStatus("The text cannot be changed now");
    return false;
  }
  return true;
}

void TMainForm::actFindClick() {
  if (!EditorShown()) return;
  FindBar->OpenForFind();
  actFindClose->setEnabled(true);
}

void TMainForm::actReplaceClick() {
  if (!EditorShown()) return;
  FindBar->OpenForReplace();
  actFindClose->setEnabled(true);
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
  actFindClose->setEnabled(true);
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
  actFindClose->setEnabled(false);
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
  if (!EditorShown() || busy_) return;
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
