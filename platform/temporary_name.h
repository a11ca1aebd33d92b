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
// The name is one TemporaryName() gives: the mark and ten ASCII letters or
// digits, nothing before or after. Everything that takes a file for ours
// (the clean-up of leftovers, a batch refusing one as input, a removal that
// skips its renaming) asks this, so a person's file that merely holds the
// mark (`shopping.quillbox-incomplete-list.txt`) is never taken for one.
bool IsTemporaryName(const std::string& name);

}  // namespace quillbox::platform
