// The show/hide toggle of a masked password field, the same in the main
// window and in the dialog that asks for a password again: an eye inside the
// field's right end that shows the typed characters while it is on.
#pragma once

class QAction;
class QLineEdit;

namespace quillbox::app {

// Masks `field` and adds the toggle to it; returns the toggle's action,
// named "pwShow" (checked while the password is shown).
QAction* AddShowHideToggle(QLineEdit* field);

}  // namespace quillbox::app
