// The names this program gives the files it has not finished with: an
// output being written, a file being overwritten before its removal. One
// mark makes them recognisable to a later run (and to the person looking at
// the folder) as leftovers of an interrupted one, and they never carry the
// name of the file they stand for, so a hidden name is never written where
// others can list it.
#pragma once

#include <string>

namespace quillbox::platform {

inline constexpr const char* kTemporaryMark = ".quillbox-incomplete-";

// kTemporaryMark followed by ten random letters and digits.
std::string TemporaryName();
// The name carries kTemporaryMark.
bool IsTemporaryName(const std::string& name);

}  // namespace quillbox::platform
