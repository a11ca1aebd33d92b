// What the batch commands need of the main window besides what every part
// that runs an activity needs: the editor's open document, which a batch
// leaves alone.
#pragma once

#include <string>

#include "app/common/activity_services.h"

namespace quillbox::app {

class BatchServices : public virtual ActivityServices {
 public:
  // The editor's open document, by path.
  virtual std::string CurrentFileName() const = 0;

 protected:
  ~BatchServices() override = default;
};

}  // namespace quillbox::app
