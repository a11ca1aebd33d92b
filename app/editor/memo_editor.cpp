#include "app/editor/memo_editor.h"

#include <QMimeData>

#include "app/editor/secret_clipboard.h"

namespace quillbox::app {

TMemoEditor::TMemoEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("MemoEditor");
}

QMimeData* TMemoEditor::createMimeDataFromSelection() const {
  QMimeData* data = QPlainTextEdit::createMimeDataFromSelection();
  if (data != nullptr) MarkSecret(*data);
  return data;
}

}  // namespace quillbox::app
