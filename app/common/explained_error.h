// An error whose message is already written for the person at the window:
// what failed, on which file, why, and what to do next. The window's error
// guard shows it as it is, without the generic "<command> failed on <file>"
// in front, which would name the command that was running (Exit, say) rather
// than the step that failed (the save it asked for).
#pragma once

#include <string>

#include "platform/error.h"

namespace quillbox::app {

class EExplained : public Error {
 public:
  explicit EExplained(const std::string& message) : Error(message) {}
};

}  // namespace quillbox::app
