/*
 * Hands accessible texts to widgets and builds actions owned by their window; neither function
 * keeps state.
 */
#include "app/control_setup.h"

#include <QAction>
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
  // Until a widget holds the action, its shortcuts have nothing to fire from.
  window->addAction(action);
  return action;
}

}  // namespace quillbox::app
