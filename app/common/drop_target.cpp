/*
 * Watches a widget through an event filter and turns drags of local files into signals. Enter,
 * move and drop events go through LocalFiles; an empty result leaves the event to the widget,
 * otherwise it is accepted as a copy and stops here.
 */
#include "app/common/drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quillbox::app {

QStringList LocalFiles(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // One other URL refuses the whole drag: two files and a web link give an empty list, not two
    // paths.
    if (!url.isLocalFile()) return {};
    paths << url.toLocalFile();
  }
  return paths;
}

std::vector<std::string> StdPaths(const QStringList& paths) {
  std::vector<std::string> result;
  for (const QString& path : paths) result.push_back(path.toStdString());
  return result;
}

namespace {

// The local files of a drag or drop, which is accepted as a copy when it
// carries any; nothing, and the event left alone, otherwise.
QStringList TakeLocalFiles(QDropEvent* event) {
  QStringList paths = LocalFiles(event->mimeData());
  if (paths.isEmpty()) return paths;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return paths;
}

}  // namespace

TDropTarget::TDropTarget(QWidget* widget) : QObject(widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      const QStringList paths = TakeLocalFiles(static_cast<QDropEvent*>(event));
      if (paths.isEmpty()) return false;
      if (event->type() == QEvent::DragEnter) emit Entered(static_cast<int>(paths.size()));
      return true;
    }
    case QEvent::DragLeave:
      emit Left();
      return false;
    case QEvent::Drop: {
      const QStringList paths = TakeLocalFiles(static_cast<QDropEvent*>(event));
      if (paths.isEmpty()) return false;
      emit Left();
      // The queued call carries its own copy of the paths, since the event's data may be gone by
      // then, and it is dropped if this object is destroyed first.
      QMetaObject::invokeMethod(
          this, [this, paths] { emit Dropped(paths); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace quillbox::app
