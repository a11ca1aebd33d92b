// What the editor needs of the main window besides what every part that
// runs an activity needs: the save dialog, the proven password, the title,
// whether its page shows, the status line for the cursor's place, and the
// batch that securely deletes a plain text file once it was saved as a
// document.
#pragma once

#include <QString>
#include <string>

#include "app/common/activity_services.h"

class QWidget;

namespace quillbox::app {

class TFileDialog;
class TStatusLine;

class EditorServices : public virtual ActivityServices {
 public:
  // The save dialog the commands share (its last settings stay).
  virtual TFileDialog& SaveDialog() = 0;
  // A password that opened a document cleanly needs no second typing.
  virtual void PasswordProven(const std::string& password) = 0;
  virtual void SetTitle(const QString& title) = 0;
  virtual bool PageShown(QWidget* page) const = 0;
  virtual TStatusLine& StatusLine() = 0;
  // Deletes the file `path` names, as the batch commands do.
  virtual void SecureDeleteFile(const std::string& path) = 0;

 protected:
  ~EditorServices() override = default;
};

}  // namespace quillbox::app
