/*
 * Builds the window's complete list of commands: the rows for the frame itself, made here, joined
 * with the rows the caller hands in from the parts. One list of names fixes the order, and the
 * joined rows are sorted by it and then compared with it entry by entry. A name on one side
 * without its partner on the other ends in a std::logic_error, so a command is added or removed in
 * both places together. The rows carry their own captions, keys, conditions and handlers; the name
 * alone decides where a row stands.
 */
#include "app/command_table.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/main_form.h"

namespace quillbox::app {
namespace {

// Every row's place, by name. The menus' items stand in this order, and the
// state is applied to the rows in it.
constexpr std::string_view kOrder[] = {
    // File menu.
    "actNew", "MenuOpen", "MenuSaveFile", "MenuSaveAs", "MenuCloseFile", "Separator1",
    "MenuEncryptFile", "MenuDecryptFile", "MenuSecureDeleteFile", "SeparatorFolders",
    "MenuEncryptFolder", "MenuDecryptFolder", "MenuSecureDeleteFolder", "Separator3", "mnuClose",
    // Edit menu.
    "MenuUndo", "MenuRedo", "SeparatorUndo", "MenuCut", "MenuCopy", "MenuPaste", "MenuSelectAll",
    "SeparatorClipboard", "actFind", "actReplace", "actFindNext", "actFindPrevious",
    "SeparatorFind", "actGoToLine",
    // View menu.
    "actZoomIn", "actZoomOut", "actZoomReset", "SeparatorView", "mnuWordWrap",
    // Options menu.
    "mnuEncryptFileNames", "MenuLockAfter", "MenuClearClipboardAfter", "mnuLock", "Separator2",
    "mnuAbout",
    // Keys without a menu item.
    "actMenuBar", "actNextTab", "actPreviousTab", "actCancel", "actFindClose",
    // Buttons without an action of their own.
    "btnExit", "btnEncrypt", "btnDecryptFiles", "btnSecureDelete", "btnReplace", "btnReplaceAll",
    "btnUnlock", "btnLockClose"};

// The order of the rows here has no effect on the result, as CommandTable sorts them afterwards:
// SeparatorView is written after mnuEncryptFileNames below, yet ends up ahead of it.
std::vector<CommandRow> FrameRows(TMainForm& form) {
  using F = TMainForm;
  using K = QKeySequence;
  // The handlers are made from this address and a member function of the form, so the form must
  // still exist whenever one of them is called.
  F* f = &form;
  // Designated initializers must follow the order in which CommandRow declares its fields, and a
  // field left out keeps its default. The separators have no handler, a null caption and an empty
  // command.
  return {
      {.name = "Separator1", .caption = nullptr, .command = "", .place = Place::FileMenu},
      {.name = "SeparatorFolders", .caption = nullptr, .command = "", .place = Place::FileMenu},
      {.name = "Separator3", .caption = nullptr, .command = "", .place = Place::FileMenu},
      {.name = "mnuClose",
       .caption = "E&xit",
       .command = "Exit",
       .place = Place::FileMenu,
       .handler = Run(f, &F::mnuCloseClick),
       .when = When::Always,
       .keys = {K(Qt::CTRL | Qt::Key_Q)}},
      {.name = "mnuEncryptFileNames",
       .caption = "Encrypt File &Names",
       .command = "Encrypt File Names",
       .place = Place::OptionsMenu,
       .handler = Run(f, &F::mnuEncryptFileNamesClick),
       .checkable = true,
       // The hidden name's key is quick to derive from a password, so a
       // short password falls to guessing sooner than the container's own.
       .hint = "A hidden name lets anyone holding the encrypted file try passwords against it "
               "quickly. Use a long password with this option."},
      {.name = "SeparatorView", .caption = nullptr, .command = "", .place = Place::ViewMenu},
      {.name = "Separator2",
       .caption = nullptr,
       .command = "",
       .place = Place::OptionsMenu,
       .when = When::Unlocked},
      {.name = "mnuAbout",
       .caption = "&About",
       .command = "About",
       .place = Place::OptionsMenu,
       .handler = Run(f, &F::mnuAboutClick),
       .when = When::Unlocked},
      {.name = "actMenuBar",
       .caption = "Menu",
       .command = "Menu",
       .place = Place::Window,
       .handler = Run(f, &F::actMenuBarClick),
       .when = When::Unlocked,
       .keys = {K(Qt::Key_F10)}},
      // The tabs follow one another from anywhere in the window, the
      // password field included, where the tab widget's own keys would reach
      // only what lies inside it.
      {.name = "actNextTab",
       .caption = "Next Tab",
       .command = "Next Tab",
       .place = Place::Window,
       .handler = Run(f, &F::actNextTabClick),
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_PageDown)}},
      {.name = "actPreviousTab",
       .caption = "Previous Tab",
       .command = "Previous Tab",
       .place = Place::Window,
       .handler = Run(f, &F::actPreviousTabClick),
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_PageUp)}},
      {.name = "btnExit",
       .caption = nullptr,
       .command = "Close",
       .place = Place::Button,
       .handler = Run(f, &F::btnExitClick),
       .when = When::Always,
       .button = "btnExit",
       .description = "Close the program; during a batch, stop after the current file"},
      {.name = "btnLockClose",
       .caption = nullptr,
       .command = "Close",
       .place = Place::Button,
       .handler = Run(f, &F::btnExitClick),
       .when = When::Always,
       .button = "btnLockClose"},
  };
}

}  // namespace

// partRows must supply the names in kOrder that FrameRows does not. It is taken by value, so its
// rows can be moved out without touching a vector the caller keeps.
std::vector<CommandRow> CommandTable(TMainForm& form, std::vector<CommandRow> partRows) {
  std::vector<CommandRow> rows = FrameRows(form);
  std::move(partRows.begin(), partRows.end(), std::back_inserter(rows));
  // A row's place is its index in kOrder, found by a linear search: "actNew" gives 0 and
  // "Separator1" gives 5.
  const auto place = [](const CommandRow& row) {
    const auto found = std::find(std::begin(kOrder), std::end(kOrder), row.name);
    // Without this check an unknown name would get the index just past the last entry and sort
    // silently to the end.
    if (found == std::end(kOrder)) {
      throw std::logic_error(std::string("The command ") + row.name + " has no place");
    }
    return found - std::begin(kOrder);
  };
  // An unknown name throws from inside the comparison; rows is local, so the caller never sees a
  // half-sorted table.
  std::sort(rows.begin(), rows.end(),
            [&](const CommandRow& a, const CommandRow& b) { return place(a) < place(b); });
  for (std::size_t i = 0; i < rows.size() || i < std::size(kOrder); ++i) {
    // The length is tested first, so a table that is too short is reported rather than read past
    // its end. If "MenuOpen" had no row, "MenuSaveFile" would stand at index 1, differ from
    // kOrder[1], and the error would name "MenuOpen".
    if (i >= rows.size() || kOrder[i] != rows[i].name) {
      throw std::logic_error("The command " + std::string(kOrder[i]) + " has no row, or two");
    }
  }
  return rows;
}

}  // namespace quillbox::app
