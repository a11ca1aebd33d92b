// What the window was started with: nothing, a document to open (the
// desktop entry's %f), or files and folders from a file manager's context
// menu (`--encrypt FILE...`, `--decrypt FILE...`), which the window asks
// about before it runs the command named.
#pragma once

#include <string>
#include <vector>

namespace quillbox::app {

struct StartArguments {
  enum class Kind { Nothing, Document, Files, Help, Version, Error };
  Kind kind = Kind::Nothing;
  std::vector<std::string> paths;  // the document, or the files and folders
  std::string error;               // for Kind::Error: what was wrong, in words
  // For Kind::Files: the command the file manager's entry named, which the
  // window keeps (encrypt leaves containers alone, decrypt plain files).
  bool encrypt = false;
};

// `args` without the program's name. After --encrypt or --decrypt every
// argument is a path, and so is everything after "--".
StartArguments ParseStartArguments(const std::vector<std::string>& args);

extern const char* const kStartUsage;

}  // namespace quillbox::app
