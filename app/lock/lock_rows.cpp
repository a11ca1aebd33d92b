// The lock's commands as rows of the window's command table.
#include "app/common/command_row.h"
#include "app/lock/lock_part.h"

namespace quillbox::app {

// The rows hold `this`, so the part must outlive them. The panel must already be in the window
// when they are used, as btnUnlock is looked up there by name.
std::vector<CommandRow> TLockPart::Commands() {
  using L = TLockPart;
  using K = QKeySequence;
  // Only btnUnlock is available at all times, since it has to work while locked. Its place is no
  // menu, so it gets no action and its handler runs from the button's click.
  return {
      {.name = "MenuLockAfter",
       .caption = "Lock Af&ter",
       .command = "Lock After",
       .place = Place::OptionsMenu,
       .when = When::Unlocked,
       .submenu = [this](QMenu* menu) { BuildLockAfterMenu(menu); }},
      {.name = "mnuLock",
       .caption = "&Lock",
       .command = "Lock",
       .place = Place::OptionsMenu,
       .handler = Run(this, &L::mnuLockClick),
       .when = When::Unlocked,
       .keys = {K(Qt::CTRL | Qt::Key_L)}},
      {.name = "btnUnlock",
       .caption = nullptr,
       .command = "Unlock",
       .place = Place::Button,
       .handler = Run(this, &L::btnUnlockClick),
       .when = When::Always,
       .button = "btnUnlock"},
  };
}

}  // namespace quillbox::app
