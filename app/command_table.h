// The window's commands as rows of one table: the menus, the window-wide
// keys, the connections to the handlers and what assistive tools say about
// the buttons are all built from it, and TMainForm::ApplyState enables each
// row from the window's state. The parts bring the rows of their own
// commands (TEditorPart::Commands, TBatchPart::Commands,
// TLockPart::Commands); the frame adds its own and decides where every row
// stands. A new command is a row, a handler and its place in the order.
#pragma once

#include <vector>

#include "app/common/command_row.h"

namespace quillbox::app {

class TMainForm;

// The frame's rows and `partRows` together, in the window's order: the
// menus top to bottom, then the keys and buttons. Throws std::logic_error
// when a row has no place in the order or a place has no row.
std::vector<CommandRow> CommandTable(TMainForm& form, std::vector<CommandRow> partRows);

}  // namespace quillbox::app
