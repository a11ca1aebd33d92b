// Setting up controls the same way wherever the window builds them: the
// names and descriptions assistive tools read, and window-wide key actions.
#pragma once

#include <QKeySequence>
#include <QList>
#include <initializer_list>

class QAction;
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

}  // namespace quillbox::app
