// One command of the window as a row: its action's name and caption, its
// keys, when it is available, the button that runs it too and what
// assistive tools say about that button. Each part brings the rows of its
// own commands, their handlers bound to it; the window builds the menus, the
// keys and the connections from them (see app/command_table.h) and enables
// each row from its state.
#pragma once

#include <QKeySequence>
#include <functional>
#include <vector>

#include "app/common/window_state.h"

class QMenu;

namespace quillbox::app {

// Where a command's action lives.
enum class Place {
  FileMenu,
  EditMenu,
  ViewMenu,
  OptionsMenu,
  Window,     // no menu item: a key that works on every tab
  EditorTab,  // a key that works only on the Edit Text tab
  Button,     // no action: only a button runs it
};

struct CommandRow {
  // The action's object name, or the button's for a Place::Button row.
  const char* name;
  // The menu's caption, "&" before the access key; nullptr for a separator.
  // In a menu it ends in an ellipsis exactly when the command asks first.
  const char* caption;
  // How the user knows the command: the error box and the button's
  // accessible name use it.
  const char* command;
  Place place;
  // Runs the command; `checked` is a checkable action's new state.
  std::function<void(bool checked)> handler = nullptr;
  When when = When::Idle;
  // Asks before it acts (a chooser or a question); said to assistive tools.
  bool asks = false;
  std::vector<QKeySequence> keys = {};
  bool checkable = false;
  // A button that runs the command too, by object name, and what it does.
  const char* button = nullptr;
  const char* description = nullptr;
  // A submenu its part builds (Lock After), in place of an action.
  std::function<void(QMenu*)> submenu = nullptr;
  // A plain word of advice the menu shows when the item is pointed at.
  const char* hint = nullptr;
};

// A handler that runs `method` of `part`, for a row.
template <class Part>
std::function<void(bool)> Run(Part* part, void (Part::*method)()) {
  return [part, method](bool) { (part->*method)(); };
}

}  // namespace quillbox::app
