// The warning quillbox-cli gives before a weak new password encrypts
// anything, the counterpart of the window's strength bar: one line on
// standard error, and the command goes on (it is the person's choice).
//
// It is given where a person types the password twice at the terminal, as
// encrypt and seal ask for it, and so once a run. A password that comes from
// a file or a descriptor was chosen beforehand for scripted runs, where the
// same line on every run would be noise in the log rather than advice.
#pragma once

#include <optional>
#include <string>

#include "cli/password.h"

namespace quillbox::cli {

// The line to show for this password from this source (without the line
// break), or nothing when it is not weak or did not come from the terminal.
std::optional<std::string> WeakPasswordNotice(const std::string& password,
                                              const PasswordSource& source);

// Writes the notice, if any, to standard error.
void WarnIfWeak(const std::string& password, const PasswordSource& source);

}  // namespace quillbox::cli
