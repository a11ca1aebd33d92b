// What the parts that run activities of their own (the editor and the
// batches) need of the main window besides what every part needs: the
// activity's begin and end, the open dialog, the password's confirmation,
// the wait for a password, and the tabs.
#pragma once

#include <functional>
#include <string>

#include "app/common/part_services.h"

class QWidget;

namespace quillbox::app {

class TFileDialog;

class ActivityServices : public virtual PartServices {
 public:
  // An activity begins or ends. The end clears the password if the window
  // locked meanwhile, and carries out a close asked for meanwhile.
  virtual void BeginActivity(Activity activity) = 0;
  virtual void EndActivity() = 0;
  // The open dialog the commands share (its last settings stay).
  virtual TFileDialog& OpenDialog() = 0;
  // Asks once per run and password to type it again; false when the user
  // cancels or the two differ (the window has then said so).
  virtual bool PasswordConfirmed() = 0;
  // Leaves `run` waiting until a password is typed and confirmed with Enter
  // in the password field, and says so; `what` ends "Type the password and
  // press Enter to ...". A later wait replaces it.
  virtual void WaitForPassword(const std::string& what, const char* command,
                               std::function<void()> run) = 0;
  // Which page of the tabs shows.
  virtual void ShowPage(QWidget* page) = 0;

 protected:
  ~ActivityServices() override = default;
};

}  // namespace quillbox::app
