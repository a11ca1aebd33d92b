// What the lock needs of the main window besides what every part needs: the
// password field's text replaced, the open dialogs cancelled, the lock panel
// in place of the content and back, the editor's content to seal, and what
// the editor knows of its document (its name, its password, its changes).
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/part_services.h"
#include "containers/passwords/password_verifier.h"

class QWidget;

namespace quillbox::app {

class LockServices : public virtual PartServices {
 public:
  virtual void SetPassword(const QString& text) = 0;
  // Cancels the dialogs of ours that are open, with their most cautious
  // answer, and hides the About window.
  virtual void CancelOpenDialogs() = 0;
  // The lock panel in place of the window's content, or the content again
  // with the focus where typing is expected.
  virtual void ShowLockPanel(QWidget* panel) = 0;
  virtual void ShowContent() = 0;
  // The editor's text with its cursor, scroll position and modified mark as
  // bytes, the editor emptied (its undo history with it); and those bytes
  // put back.
  virtual std::vector<std::uint8_t> TakeEditorContent() = 0;
  virtual void RestoreEditorContent(const std::vector<std::uint8_t>& content) = 0;
  // The open document's name ("Untitled" for a new one), and the password
  // it was opened or last saved with, as the editor keeps it (a verifier,
  // never the text; not set when the document has none).
  virtual std::string CurrentFileName() const = 0;
  virtual containers::PasswordVerifier& DocumentPassword() = 0;
  // Whether the editor holds text with changes not saved.
  virtual bool EditorChanged() const = 0;

 protected:
  ~LockServices() override = default;
};

}  // namespace quillbox::app
