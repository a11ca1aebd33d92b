// The show/hide toggle of a masked password field, the same in the main
// window and in the dialog that asks for a password again: an eye inside the
// field's right end that shows the typed characters while it is on.
#pragma once

class QAction;
class QLineEdit;

namespace quillbox::app {

// Masks `field` and adds the toggle to it; returns the toggle's action,
// named "pwShow" (checked while the password is shown). The field's text is
// kept locked in memory (KeepTextLocked).
QAction* AddShowHideToggle(QLineEdit* field);

// Keeps the pages that hold `field`'s text out of swap for as long as the
// field lives (best effort, see platform/memory_lock.h). The toolkit stores
// the text in a buffer of its own that moves with every edit, so the lock
// follows it: after each change the new buffer is locked and the old one
// (freed, and so wiped) let go.
void KeepTextLocked(QLineEdit* field);

}  // namespace quillbox::app
