// Text copied out of the editor is a secret: its mime data carries the hint
// that clipboard managers (Klipper and others that honour it) read as "keep
// no history of this", and the window clears the clipboard when it locks or
// closes if the clipboard still holds such text.
#pragma once

class QMimeData;

namespace quillbox::app {

inline constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";

// Adds the hint with the value "secret".
void MarkSecret(QMimeData& data);
bool IsMarkedSecret(const QMimeData* data);
// Clears the clipboard (and the X11 selection) where it holds marked data.
void ClearSecretClipboard();

}  // namespace quillbox::app
