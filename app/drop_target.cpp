/*
 * Makes a widget take dropped local files. The event filter accepts drags that carry nothing but
 * local files, leaves others to the widget, and reports progress through Entered, Left and
 * Dropped.
 */
#include "app/drop_target.h"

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
    // One remote URL empties the whole list, so a mixed drag is refused rather than taken in part.
    if (!url.isLocalFile()) return {};
    paths << url.toLocalFile();
  }
  return paths;
}

TDropTarget::TDropTarget(QWidget* widget) : QObject(widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      const QStringList paths = LocalFiles(drag->mimeData());
      if (paths.isEmpty()) return false;
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      if (event->type() == QEvent::DragEnter) emit Entered(static_cast<int>(paths.size()));
      return true;
    }
    case QEvent::DragLeave:
      emit Left();
      return false;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList paths = LocalFiles(drop->mimeData());
      if (paths.isEmpty()) return false;
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Qt sends no DragLeave after a drop, so the end of the hover is announced here.
      emit Left();
      // Queued, so that receivers run after the drop event has returned; a modal question asked
      // inside it could hold up the drag's source.
      QMetaObject::invokeMethod(
          this, [this, paths] { emit Dropped(paths); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace quillbox::app
