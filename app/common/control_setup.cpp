/*
 * Small builders and a labelling helper for widgets and actions; what they create is parented to
 * the widget passed in, which therefore deletes it.
 */
#include "app/common/control_setup.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

namespace quillbox::app {

void Describe(std::initializer_list<ControlText> texts) {
  for (const ControlText& t : texts) {
    t.control->setAccessibleName(t.name);
    t.control->setAccessibleDescription(t.description);
  }
}

QAction* WindowAction(QWidget* window, const char* name, const char* caption,
                      const QList<QKeySequence>& keys) {
  auto* action = new QAction(caption, window);
  action->setObjectName(name);
  action->setShortcuts(keys);
  // Being a child of the window is not enough: the shortcuts work once a widget holds the action
  // in its list.
  window->addAction(action);
  return action;
}

QPushButton* PictureButton(QWidget* parent, const char* name, const char* caption, PictureId id,
                           QSize box, int pictureSide) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setFixedSize(box);
  const QSize pictureSize(pictureSide, pictureSide);
  // Picture tests the theme at this size, so it must match the icon size set below.
  button->setIcon(Picture(id, pictureSize));
  button->setIconSize(pictureSize);
  return button;
}

}  // namespace quillbox::app
