#include "app/command_table.h"

#include <QAction>

#include "app/batch/batch_part.h"
#include "app/editor/editor_part.h"
#include "app/editor/secret_clipboard.h"
#include "app/lock/lock_part.h"
#include "app/main_form.h"

namespace quillbox::app {
namespace {

// A handler is a method of the window or of one of its parts, found from
// the method's class.
template <class Part>
Part& PartOf(TMainForm& form);
template <>
TMainForm& PartOf(TMainForm& form) {
  return form;
}
template <>
TEditorPart& PartOf(TMainForm& form) {
  return form.Editor();
}
template <>
TBatchPart& PartOf(TMainForm& form) {
  return form.Batch();
}
template <>
TLockPart& PartOf(TMainForm& form) {
  return form.LockPart();
}

template <class Method>
struct MethodOf;
template <class Part>
struct MethodOf<void (Part::*)()> {
  using Class = Part;
};

template <auto method>
void On(TMainForm& form) {
  (PartOf<typename MethodOf<decltype(method)>::Class>(form).*method)();
}

}  // namespace

const std::vector<CommandRow>& CommandRows() {
  using F = TMainForm;
  using E = TEditorPart;
  using B = TBatchPart;
  using L = TLockPart;
  using K = QKeySequence;
  static const std::vector<CommandRow> rows = {
      // File menu, in order.
      {.name = "MenuOpen",
       .caption = "&Open Encrypted Text File",
       .command = "Open",
       .place = Place::FileMenu,
       .action = &F::MenuOpen,
       .handler = On<&F::btnOpenEditorClick>,
       .asks = true,
       .keys = {K::Open},
       .button = "btnOpenEditor",
       .description = "Open an encrypted document (.sec) or a text file (.txt)"},
      {.name = "MenuSaveFile",
       .caption = "&Save",
       .command = "Save",
       .place = Place::FileMenu,
       .action = &F::MenuSaveFile,
       .handler = On<&F::btnSaveEditorClick>,
       .keys = {K::Save},
       .button = "btnSaveEditor",
       .description = "Save the document encrypted under the password"},
      {.name = "MenuSaveAs",
       .caption = "Save &As",
       .command = "Save As",
       .place = Place::FileMenu,
       .action = &F::MenuSaveAs,
       .handler = On<&F::MenuSaveAsClick>,
       .asks = true,
       .keys = {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
      {.name = "MenuCloseFile",
       .caption = "&Close File",
       .command = "Close File",
       .place = Place::FileMenu,
       .action = &F::MenuCloseFile,
       .handler = On<&F::MenuCloseFileClick>},
      {.name = "Separator1",
       .caption = nullptr,
       .command = "",
       .place = Place::FileMenu,
       .action = &F::Separator1},
      {.name = "MenuEncryptFile",
       .caption = "&Encrypt File",
       .command = "Encrypt File",
       .place = Place::FileMenu,
       .action = &F::MenuEncryptFile,
       .handler = On<&F::MenuEncryptFileClick>,
       .asks = true},
      {.name = "MenuDecryptFile",
       .caption = "&Decrypt File",
       .command = "Decrypt File",
       .place = Place::FileMenu,
       .action = &F::MenuDecryptFile,
       .handler = On<&F::MenuDecryptFileClick>,
       .asks = true},
      {.name = "MenuEncryptFolder",
       .caption = "Encrypt &Folder…",
       .command = "Encrypt Folder",
       .place = Place::FileMenu,
       .handler = On<&B::MenuEncryptFolderClick>,
       .asks = true},
      {.name = "MenuDecryptFolder",
       .caption = "Decrypt Fo&lder…",
       .command = "Decrypt Folder",
       .place = Place::FileMenu,
       .handler = On<&B::MenuDecryptFolderClick>,
       .asks = true},
      {.name = "MenuSecureDeleteFolder",
       .caption = "Secure Delete Folde&r…",
       .command = "Secure Delete Folder",
       .place = Place::FileMenu,
       .handler = On<&B::MenuSecureDeleteFolderClick>,
       .asks = true},
      {.name = "Separator3",
       .caption = nullptr,
       .command = "",
       .place = Place::FileMenu,
       .action = &F::Separator3},
      {.name = "mnuClose",
       .caption = "E&xit",
       .command = "Exit",
       .place = Place::FileMenu,
       .action = &F::mnuClose,
       .handler = On<&F::mnuCloseClick>,
       .when = When::Always,
       .keys = {K(Qt::CTRL | Qt::Key_Q)}},

      // Options menu, in order.
      {.name = "mnuEncryptFileNames",
       .caption = "Encrypt File &Names",
       .command = "Encrypt File Names",
       .place = Place::OptionsMenu,
       .action = &F::mnuEncryptFileNames,
       .handler = On<&F::mnuEncryptFileNamesClick>,
       .checkable = true,
       // The hidden name's key is quick to derive from a password, so a
       // short password falls to guessing sooner than the container's own.
       .hint = "A hidden name lets anyone holding the encrypted file try passwords against it "
               "quickly. Use a long password with this option."},
      {.name = "MenuLockAfter",
       .caption = "Lock Af&ter",
       .command = "Lock After",
       .place = Place::OptionsMenu,
       .when = When::Unlocked,
       .submenu = [](F& f, QMenu* menu) { f.LockPart().BuildLockAfterMenu(menu); }},
      {.name = "MenuClearClipboardAfter",
       .caption = "Clear Clip&board After",
       .command = "Clear Clipboard After",
       .place = Place::OptionsMenu,
       .when = When::Unlocked,
       .submenu = [](F&, QMenu* menu) { BuildClearClipboardMenu(menu); }},
      {.name = "mnuLock",
       .caption = "&Lock",
       .command = "Lock",
       .place = Place::OptionsMenu,
       .handler = On<&L::mnuLockClick>,
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_L)}},
      {.name = "SeparatorView",
       .caption = nullptr,
       .command = "",
       .place = Place::OptionsMenu,
       .when = When::Unlocked},
      {.name = "mnuWordWrap",
       .caption = "&Word Wrap",
       .command = "Word Wrap",
       .place = Place::OptionsMenu,
       .handler = [](F& f) { f.Editor().SetWordWrap(f.Action("mnuWordWrap")->isChecked()); },
       .when = When::Unlocked,
       .checkable = true},
      {.name = "Separator2",
       .caption = nullptr,
       .command = "",
       .place = Place::OptionsMenu,
       .action = &F::Separator2,
       .when = When::Unlocked},
      {.name = "mnuAbout",
       .caption = "&About",
       .command = "About",
       .place = Place::OptionsMenu,
       .action = &F::mnuAbout,
       .handler = On<&F::mnuAboutClick>,
       .when = When::Unlocked},

      // Keys without a menu item. New's works on every tab, where the
      // button's own would work only while the button shows.
      {.name = "actNew",
       .caption = "New",
       .command = "New",
       .place = Place::Window,
       .handler = On<&F::btnNewClick>,
       .keys = {K::New},
       .button = "btnNew",
       .description = "Start a new, empty document"},
      {.name = "actMenuBar",
       .caption = "Menu",
       .command = "Menu",
       .place = Place::Window,
       .handler = On<&F::actMenuBarClick>,
       .when = When::Unlocked,
       .keys = {K(Qt::Key_F10)}},
      {.name = "actCancel",
       .caption = "Cancel",
       .command = "Cancel",
       .place = Place::Window,
       .handler = On<&B::btnCancelClick>,
       .when = When::Running,
       .keys = {K(Qt::Key_Escape)},
       .button = "btnCancel",
       .description = "Stop the running batch after the current file (Esc)"},
      {.name = "actFind",
       .caption = "Find",
       .command = "Find",
       .place = Place::Window,
       .handler = On<&E::actFindClick>,
       .when = When::Unlocked,
       .keys = {K::Find}},
      {.name = "actReplace",
       .caption = "Replace",
       .command = "Replace",
       .place = Place::Window,
       .handler = On<&E::actReplaceClick>,
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_H)}},
      {.name = "actFindNext",
       .caption = "Find Next",
       .command = "Find",
       .place = Place::Window,
       .handler = On<&E::FindNextClick>,
       .when = When::Unlocked,
       .keys = {K(Qt::Key_F3)},
       .button = "btnFindNext"},
      {.name = "actFindPrevious",
       .caption = "Find Previous",
       .command = "Find",
       .place = Place::Window,
       .handler = On<&E::FindPreviousClick>,
       .when = When::Unlocked,
       .keys = {K(Qt::SHIFT | Qt::Key_F3)},
       .button = "btnFindPrevious"},
      {.name = "actZoomIn",
       .caption = "Zoom In",
       .command = "Zoom In",
       .place = Place::Window,
       .handler = On<&E::ZoomIn>,
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_Plus), K(Qt::CTRL | Qt::Key_Equal),
                K(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}},
      {.name = "actZoomOut",
       .caption = "Zoom Out",
       .command = "Zoom Out",
       .place = Place::Window,
       .handler = On<&E::ZoomOut>,
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_Minus)}},
      {.name = "actZoomReset",
       .caption = "Reset Zoom",
       .command = "Zoom",
       .place = Place::Window,
       .handler = On<&E::ZoomReset>,
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_0)}},
      {.name = "actGoToLine",
       .caption = "Go to Line",
       .command = "Go to Line",
       .place = Place::Window,
       .handler = On<&E::GoToLineClick>,
       .when = When::Unlocked,
       .asks = true,
       .keys = {K(Qt::CTRL | Qt::Key_G)}},
      // Escape belongs to the editor's tab, and only while the find bar
      // shows, so that it reaches nothing else.
      {.name = "actFindClose",
       .caption = "Close Find",
       .command = "Find",
       .place = Place::EditorTab,
       .handler = On<&E::FindCloseClick>,
       .when = When::FindBarOpen,
       .keys = {K(Qt::Key_Escape)},
       .button = "btnFindClose"},

      // Buttons without an action of their own.
      {.name = "btnExit",
       .caption = nullptr,
       .command = "Close",
       .place = Place::Button,
       .handler = On<&F::btnExitClick>,
       .when = When::Always,
       .button = "btnExit",
       .description = "Close the program; during a batch, stop after the current file"},
      {.name = "btnEncrypt",
       .caption = nullptr,
       .command = "Encrypt Files",
       .place = Place::Button,
       .handler = On<&F::btnEncryptClick>,
       .asks = true,
       .button = "btnEncrypt",
       .description = "Choose files and replace each with an encrypted file"},
      {.name = "btnDecryptFiles",
       .caption = nullptr,
       .command = "Decrypt Files",
       .place = Place::Button,
       .handler = On<&F::btnDecryptFilesClick>,
       .asks = true,
       .button = "btnDecryptFiles",
       .description = "Choose encrypted files and restore the originals"},
      {.name = "btnSecureDelete",
       .caption = nullptr,
       .command = "Secure Delete",
       .place = Place::Button,
       .handler = On<&F::btnSecureDeleteClick>,
       .asks = true,
       .button = "btnSecureDelete",
       .description = "Choose files to overwrite and delete for good"},
      {.name = "btnReplace",
       .caption = nullptr,
       .command = "Replace",
       .place = Place::Button,
       .handler = On<&E::btnReplaceClick>,
       .when = When::Unlocked,
       .button = "btnReplace"},
      {.name = "btnReplaceAll",
       .caption = nullptr,
       .command = "Replace All",
       .place = Place::Button,
       .handler = On<&E::btnReplaceAllClick>,
       .when = When::Unlocked,
       .button = "btnReplaceAll"},
      {.name = "btnUnlock",
       .caption = nullptr,
       .command = "Unlock",
       .place = Place::Button,
       .handler = On<&L::btnUnlockClick>,
       .when = When::Always,
       .button = "btnUnlock"},
      {.name = "btnLockClose",
       .caption = nullptr,
       .command = "Close",
       .place = Place::Button,
       .handler = On<&F::btnExitClick>,
       .when = When::Always,
       .button = "btnLockClose"},
  };
  return rows;
}

}  // namespace quillbox::app
