// The Edit Text tab, and the editor's view: the find bar under the editor and its keys, word wrap,
// zoom, Go to Line, and the cursor's line and column in the status bar.
//
// Nothing here may cost time in proportion to the document on an ordinary
// keystroke: a document can be tens of megabytes. The cursor's place comes
// from its block, which the document finds without counting lines.
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/control_setup.h"
#include "app/common/drop_target.h"
#include "app/dialogs/dialogs.h"
#include "app/editor/editor_part.h"
#include "app/editor/editor_services.h"
#include "app/editor/find_bar.h"
#include "app/editor/memo_editor.h"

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

TEditorPart::TEditorPart(EditorServices& form, QObject* parent) : QObject(parent), form_(form) {
  setObjectName("EditorPart");
  BuildTab();
  BuildView();
}

void TEditorPart::BuildTab() {
  TabSheetEdit = new QWidget;
  TabSheetEdit->setObjectName("TabSheetEdit");
  auto* editColumn = new QVBoxLayout(TabSheetEdit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  editColumn->setSpacing(0);
  Panel2 = new QWidget(TabSheetEdit);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(40);
  auto* editButtons = new QHBoxLayout(Panel2);
  editButtons->setContentsMargins(1, 1, 1, 1);
  editButtons->setSpacing(0);
  const QSize editButton(95, 38);
  btnNew = PictureButton(Panel2, "btnNew", "New", PictureId::New, editButton, 25);
  btnOpenEditor = PictureButton(Panel2, "btnOpenEditor", "Open", PictureId::Open, editButton, 25);
  btnSaveEditor = PictureButton(Panel2, "btnSaveEditor", "Save", PictureId::Save, editButton, 25);
  editButtons->addWidget(btnNew);
  editButtons->addWidget(btnOpenEditor);
  editButtons->addWidget(btnSaveEditor);
  editButtons->addStretch(1);
  editColumn->addWidget(Panel2);
  MemoEditor = new TMemoEditor(TabSheetEdit);
  MemoEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MemoEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  editColumn->addWidget(MemoEditor, 1);
  auto* editorDrops = new TDropTarget(MemoEditor->viewport());
  editorDrops->setObjectName("EditorDrops");
  connect(editorDrops, &TDropTarget::Dropped, this, [this](const QStringList& paths) {
    form_.Guard("Open", [&] { FileDroppedOnEditor(StdPaths(paths)); });
  });
  const auto changed = [this] { form_.Guard("Edit", [this] { MemoEditorChange(); }); };
  connect(MemoEditor, &QPlainTextEdit::textChanged, this, changed);
  // The flag can change after the text (typing, undo), and the title shows it.
  connect(MemoEditor, &QPlainTextEdit::modificationChanged, this, changed);
}

// The find bar under the editor, the cursor's place, and the find bar's own
// requests (Enter in its fields); the commands are rows of the command table.
void TEditorPart::BuildView() {
  editorFontSize_ = MemoEditor->font().pointSizeF();
  FindBar = new TFindBar(MemoEditor, TabSheetEdit);
  static_cast<QVBoxLayout*>(TabSheetEdit->layout())->addWidget(FindBar);

  StatusCursor = new QLabel;
  StatusCursor->setObjectName("StatusCursor");
  StatusCursor->setTextFormat(Qt::PlainText);
  StatusCursor->setAccessibleName("Cursor position");
  StatusCursor->setAccessibleDescription("The line and column of the cursor in the text");
  MemoEditorCursorMove();

  connect(FindBar, &TFindBar::FindRequested, this, [this](bool backward) {
    form_.Guard("Find", [this, backward] { backward ? FindPreviousClick() : FindNextClick(); });
  });
  connect(FindBar, &TFindBar::ReplaceRequested, this,
          [this] { form_.Guard("Replace", [this] { btnReplaceClick(); }); });
  connect(MemoEditor, &QPlainTextEdit::cursorPositionChanged, this,
          [this] { form_.Guard("Edit", [this] { MemoEditorCursorMove(); }); });
}

bool TEditorPart::EditorShown() const {
  return !form_.State().locked && form_.PageShown(TabSheetEdit);
}

bool TEditorPart::MayChangeText() {
  const WindowState& state = form_.State();
  if (MemoEditor->isReadOnly() || state.Busy() || state.locked) {
    FindBar->SetStatus("The text cannot be changed now");
    return false;
  }
  return true;
}

void TEditorPart::actFindClick() {
  if (!EditorShown()) return;
  FindBar->OpenForFind();
  SetFindBarOpen(true);
}

void TEditorPart::actReplaceClick() {
  if (!EditorShown()) return;
  FindBar->OpenForReplace();
  SetFindBarOpen(true);
}

void TEditorPart::FindNextClick() {
  FindFromKey(false);
}

void TEditorPart::FindPreviousClick() {
  FindFromKey(true);
}

// F3 and Shift+F3 search for the last term even with the bar closed; without
// a term they open the bar to ask for one, and a search that finds nothing
// opens it to say so.
void TEditorPart::FindFromKey(bool backward) {
  if (!EditorShown()) return;
  if (FindBar->Term().isEmpty()) {
    actFindClick();
    return;
  }
  if (FindBar->Find(backward) || FindBar->isVisible()) return;
  FindBar->show();
  SetFindBarOpen(true);
}

void TEditorPart::btnReplaceClick() {
  if (!EditorShown() || !MayChangeText()) return;
  FindBar->ReplaceCurrent();
}

void TEditorPart::btnReplaceAllClick() {
  if (!EditorShown() || !MayChangeText()) return;
  FindBar->ReplaceAll();
}

void TEditorPart::FindCloseClick() {
  FindBar->Close();
  SetFindBarOpen(false);
}

void TEditorPart::FollowState(const WindowState& state) {
  MemoEditor->viewport()->setAcceptDrops(DropsTaken(state));
  MemoEditor->setReadOnly(EditorReadOnly(state));
  ShowStatusCursor();
}

void TEditorPart::SetFindBarOpen(bool open) {
  form_.ChangeState([open](WindowState& state) { state.findBarOpen = open; });
}

void TEditorPart::SetWordWrap(bool wrap) {
  MemoEditor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

double TEditorPart::EditorFontSize() const {
  return MemoEditor->font().pointSizeF();
}

void TEditorPart::SetEditorFontSize(double points) {
  if (!EditorShown() || editorFontSize_ <= 0) return;
  QFont font = MemoEditor->font();
  font.setPointSizeF(std::clamp(points, kMinFontSize, kMaxFontSize));
  MemoEditor->setFont(font);
}

void TEditorPart::ZoomIn() {
  SetEditorFontSize(EditorFontSize() + 1);
}

void TEditorPart::ZoomOut() {
  SetEditorFontSize(EditorFontSize() - 1);
}

void TEditorPart::ZoomReset() {
  SetEditorFontSize(editorFontSize_);
}

void TEditorPart::GoToLineClick() {
  // A modal dialog during a batch would hold the run up until it closes.
  if (!EditorShown() || form_.State().Busy()) return;
  QTextDocument* document = MemoEditor->document();
  const int lines = document->blockCount();
  const std::optional<int> line =
      form_.dialogs().AskLineNumber(MemoEditor->textCursor().blockNumber() + 1, lines);
  if (!line || *line < 1 || *line > lines) return;
  MemoEditor->setTextCursor(QTextCursor(document->findBlockByNumber(*line - 1)));
  MemoEditor->centerCursor();
  MemoEditor->setFocus();
}

void TEditorPart::MemoEditorCursorMove() {
  const QTextCursor cursor = MemoEditor->textCursor();
  StatusCursor->setText(QString("Ln %1, Col %2").arg(cursor.blockNumber() + 1).arg(Column(cursor)));
}

// The cursor's place means something only beside the editor, and not while
// a document is being opened or saved: the cursor then belongs to a text
// that is on its way in or out.
void TEditorPart::ShowStatusCursor() {
  StatusCursor->setVisible(EditorShown() && !EditorReadOnly(form_.State()));
}

}  // namespace quillbox::app
