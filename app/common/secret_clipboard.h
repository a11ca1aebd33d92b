// Text copied out of the editor is a secret: its mime data carries the hint
// that clipboard managers (Klipper and others that honour it) read as "keep
// no history of this" from the moment it is offered, on the clipboard and on
// the X11 primary selection alike. What the program put there is cleared
// while it is still ours: on Close File, on lock, on quit, after the time
// Options > Clear Clipboard After sets, and a generated password after 30
// seconds whatever that says. What another program has put there since is
// never touched.
#pragma once

#include <QClipboard>
#include <chrono>

class QMenu;
class QMimeData;

namespace quillbox::app {

inline constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";

// The choices Options > Clear Clipboard After offers, in seconds; 0 is never.
// Not remembered between runs: every run starts at Never.
inline constexpr int kClearClipboardChoices[] = {0, 30, 60, 300};
inline constexpr std::chrono::seconds kGeneratedPasswordOnClipboard{30};

// Adds the hint with the value "secret" and takes `data` as ours: once it is
// on the clipboard or the selection, it is cleared as this header says.
void MarkSecret(QMimeData& data);
bool IsMarkedSecret(const QMimeData* data);
// Puts `text` on the clipboard, marked and ours, cleared after `within` at
// the latest.
void CopySecretText(const QString& text, std::chrono::seconds within);
// Clears the clipboard and the selection where they still hold data of ours.
void ClearSecretClipboard();

// Options > Clear Clipboard After: fills `menu` with the choices.
void BuildClearClipboardMenu(QMenu* menu);
void SetClearClipboardAfter(std::chrono::seconds after);  // 0: never

}  // namespace quillbox::app
