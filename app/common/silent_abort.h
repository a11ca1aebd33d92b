// Ends a command quietly: the window's error guard swallows it without a box.
// Raised when the user cancels the save question of Close File.
#pragma once

#include "platform/error.h"

namespace quillbox::app {

class ESilentAbort : public Error {
 public:
  ESilentAbort() : Error("Operation aborted") {}
};

}  // namespace quillbox::app
