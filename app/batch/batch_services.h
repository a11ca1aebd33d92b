// What the batch commands need of the main window besides what every part
// needs: the batch as the window's activity, the open dialog, the
// password's confirmation, the tabs, and the editor's open document, which a
// batch leaves alone.
#pragma once

#include <functional>
#include <string>

#include "app/common/part_services.h"

class QWidget;

namespace quillbox::app {

class TFileDialog;

class BatchServices : public virtual PartServices {
 public:
  // A batch begins or ends. The end clears the password if the window
  // locked meanwhile, and carries out a close asked for meanwhile.
  virtual void BeginActivity(Activity activity) = 0;
  virtual void EndActivity() = 0;
  virtual TFileDialog& OpenDialog() = 0;
  // See EditorServices.
  virtual bool PasswordConfirmed() = 0;
  virtual void WaitForPassword(const std::string& what, const char* command,
                               std::function<void()> run) = 0;
  virtual void ShowPage(QWidget* page) = 0;
  // The editor's open document, by path.
  virtual std::string CurrentFileName() const = 0;

 protected:
  ~BatchServices() override = default;
};

}  // namespace quillbox::app
