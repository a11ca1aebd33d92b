// What the editor needs of the main window besides what every part needs:
// the activities it runs (reading, showing and saving a document), the file
// dialogs, the password's confirmation, the title, the tabs, the status line
// for the cursor's place, and the batch that securely deletes a plain text
// file once it was saved as a document.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "app/common/part_services.h"

class QWidget;

namespace quillbox::app {

class TFileDialog;
class TStatusLine;

class EditorServices : public virtual PartServices {
 public:
  // Reading, showing or saving a document begins or ends. The end clears
  // the password if the window locked meanwhile, and carries out a close
  // asked for meanwhile.
  virtual void BeginActivity(Activity activity) = 0;
  virtual void EndActivity() = 0;
  // The two file dialogs the commands share (their last settings stay).
  virtual TFileDialog& OpenDialog() = 0;
  virtual TFileDialog& SaveDialog() = 0;
  // Asks once per run and password to type it again; false when the user
  // cancels or the two differ (the window has then said so).
  virtual bool PasswordConfirmed() = 0;
  // A password that opened a document cleanly needs no second typing.
  virtual void PasswordProven(const std::string& password) = 0;
  // Leaves `run` waiting until a password is typed and confirmed with Enter
  // in the password field, and says so; `what` ends "Type the password and
  // press Enter to ...". A later wait replaces it.
  virtual void WaitForPassword(const std::string& what, const char* command,
                               std::function<void()> run) = 0;
  virtual void SetTitle(const QString& title) = 0;
  // Which page of the tabs shows.
  virtual void ShowPage(QWidget* page) = 0;
  virtual bool PageShown(QWidget* page) const = 0;
  virtual TStatusLine& StatusLine() = 0;
  // Deletes the file `path` names, as the batch commands do.
  virtual void SecureDeleteFile(const std::string& path) = 0;

 protected:
  ~EditorServices() override = default;
};

}  // namespace quillbox::app
