/*
 * Builds the warning for a weak password as a value, apart from printing it, so the decision can
 * be had without any output.
 */
#include "cli/password_warning.h"

#include <cstdio>

#include "containers/passwords/password_strength.h"

namespace quillbox::cli {

std::optional<std::string> WeakPasswordNotice(const std::string& password,
                                              const PasswordSource& source) {
  // Either source being set ends it here, before the strength is estimated.
  if (source.file || source.descriptor) return std::nullopt;
  const containers::PasswordEstimate estimate = containers::EstimatePassword(password);
  if (estimate.band != containers::StrengthBand::Weak) return std::nullopt;
  return "quillbox-cli: warning: " + containers::WeakPasswordWarning(estimate);
}

void WarnIfWeak(const std::string& password, const PasswordSource& source) {
  const std::optional<std::string> notice = WeakPasswordNotice(password, source);
  // The text goes through "%s" so that a percent sign in it is printed, not read as a format.
  if (notice) std::fprintf(stderr, "%s\n", notice->c_str());
}

}  // namespace quillbox::cli
