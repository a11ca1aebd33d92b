#include "app/editor/memo_editor.h"

#include <QMimeData>
#include <QTextDocumentFragment>

#include "app/common/secret_clipboard.h"

namespace quillbox::app {

TMemoEditor::TMemoEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("MemoEditor");
}

// The copy (for the clipboard and the primary selection alike) is plain text
// with the hint. The editor's own copy lists its formats from a fixed table
// until its data is first read, so a clipboard manager that checks the
// formats for the hint before it reads would not see it and would keep the
// text; its HTML and rich-text formats would also be more copies of it.
QMimeData* TMemoEditor::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(textCursor().selection().toPlainText());
  MarkSecret(*data);
  return data;
}

}  // namespace quillbox::app
