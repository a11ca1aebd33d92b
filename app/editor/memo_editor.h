// The editor control: a plain-text editor whose copies out of it are marked
// as secret for clipboard managers (see secret_clipboard.h). Its undo history
// lives in memory only, as every Qt text document's does.
#pragma once

#include <QPlainTextEdit>

namespace quillbox::app {

class TMemoEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemoEditor(QWidget* parent);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace quillbox::app
