// What the window was started with: nothing, a document to open (the
// desktop entry's %f), or files and folders from a file manager's context
// menu (`--encrypt FILE...`, `--decrypt FILE...`), for which a small dialog
// asks for the password and runs the command named, the main window hidden.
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

// Whether the file named at start is a file container (report.gkg.sec, or
// a hidden name over a container's content) rather than a document or a
// text file: it is offered for decryption instead of being opened as text.
bool IsFileContainerAtStart(const std::string& path);

extern const char* const kStartUsage;

}  // namespace quillbox::app
