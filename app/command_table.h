// The window's commands as rows of one table: the menus, the window-wide
// keys, the connections to the handlers and what assistive tools say about
// the buttons are all built from it, and TMainForm::ApplyState enables each
// row from the window's state. A new command is a row and a handler, which
// is the window's or one of its parts'.
#pragma once

#include <QKeySequence>
#include <vector>

#include "app/window_state.h"

class QAction;
class QMenu;

namespace quillbox::app {

class TMainForm;

// Where a command's action lives.
enum class Place {
  FileMenu,
  OptionsMenu,
  Window,     // no menu item: a key that works on every tab
  EditorTab,  // a key that works only on the Edit Text tab
  Button,     // no action: only a button runs it
};

// Runs a handler on the window or on the part it belongs to.
using Handler = void (*)(TMainForm&);
// Fills a submenu that a part builds (Lock After).
using MenuFiller = void (*)(TMainForm&, QMenu*);

struct CommandRow {
  // The action's object name, or the button's for a Place::Button row.
  const char* name;
  // The menu's caption, "&" before the access key; nullptr for a separator.
  const char* caption;
  // How the user knows the command: the error box and the button's
  // accessible name use it.
  const char* command;
  Place place;
  // The window's field of that name, for the items the window keeps as fields.
  QAction* TMainForm::*action = nullptr;
  Handler handler = nullptr;
  When when = When::Idle;
  // Asks before it acts (a chooser or a question); said to assistive tools.
  bool asks = false;
  std::vector<QKeySequence> keys = {};
  bool checkable = false;
  // A button that runs the command too, by object name, and what it does.
  const char* button = nullptr;
  const char* description = nullptr;
  // A submenu its part builds (Lock After), in place of an action.
  MenuFiller submenu = nullptr;
  // A plain word of advice the menu shows when the item is pointed at.
  const char* hint = nullptr;
};

const std::vector<CommandRow>& CommandRows();

}  // namespace quillbox::app
