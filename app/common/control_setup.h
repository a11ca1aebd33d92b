// Setting up controls the same way wherever the window builds them: the
// names and descriptions assistive tools read, and window-wide key actions.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QSize>
#include <initializer_list>

#include "app/common/pictures.h"

class QAction;
class QPushButton;
class QWidget;

namespace quillbox::app {

// What a control is called for screen readers, and what it does.
struct ControlText {
  QWidget* control;
  const char* name;
  const char* description;
};
void Describe(std::initializer_list<ControlText> texts);

// An action named `name` that `keys` trigger anywhere in `window`.
QAction* WindowAction(QWidget* window, const char* name, const char* caption,
                      const QList<QKeySequence>& keys);

// A button named `name` of size `box` showing picture `id` at
// `pictureSide` square beside its caption.
QPushButton* PictureButton(QWidget* parent, const char* name, const char* caption, PictureId id,
                           QSize box, int pictureSide);

}  // namespace quillbox::app
