// Files and folders dragged onto a widget of the window from a file manager.
// Only drags that carry local files are taken; anything else (text dragged
// within the editor, web links) goes on to the widget as before.
#pragma once

#include <QObject>
#include <QStringList>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace quillbox::app {

// The local files a drag carries; empty when it carries anything else too.
QStringList LocalFiles(const QMimeData* data);
// The paths of a drop as the commands take them.
std::vector<std::string> StdPaths(const QStringList& paths);

class TDropTarget : public QObject {
  Q_OBJECT

 public:
  // Makes `widget` accept drops and watches them; owned by `widget`.
  explicit TDropTarget(QWidget* widget);

 signals:
  // Local files are being dragged over the widget.
  void Entered(int count);
  // The drag left or was dropped.
  void Left();
  // Emitted after the drop has been accepted, once the drag is over, so the
  // work it starts never holds up the program the files came from.
  void Dropped(const QStringList& paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillbox::app
