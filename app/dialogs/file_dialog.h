// What a file dialog is asked to show and what the user chose in it. The
// window keeps one of these per dialog for the whole run, so settings that a
// command leaves behind (the filter index above all) carry over to the next
// showing, as the commands expect.
#pragma once

#include <QObject>
#include <string>
#include <vector>

namespace quillbox::app {

// Options, named as the commands list them.
enum TOpenOption : unsigned {
  ofHideReadOnly = 1u << 0,
  ofAllowMultiSelect = 1u << 1,
  ofPathMustExist = 1u << 2,
  ofFileMustExist = 1u << 3,
  ofEnableSizing = 1u << 4,
  ofDontAddToRecent = 1u << 5,
  ofViewDetail = 1u << 6,
  ofOverwritePrompt = 1u << 7,
};

// The settings and the result of one dialog.
struct FileDialogSettings {
  // Entries as "label|pattern|label|pattern...". A label without a pattern
  // after it stands for every file.
  std::string Filter;
  int FilterIndex = 1;  // counted from 1
  // The dialog's title: the command it chooses for.
  std::string Title;
  // The accept button's caption, "&" before its access key: the act the
  // choice leads to. Empty for the toolkit's own ("Open", "Save"). Each
  // command that shows the shared open dialog sets it, as it sets the title.
  std::string AcceptLabel;
  std::string InitialDir;
  // Before showing: the proposed name. After a confirmed showing: the chosen
  // file (for several chosen files, the one the dialog reports as its own).
  std::string FileName;
  std::vector<std::string> Files;  // every chosen file, in the dialog's order
  unsigned Options = 0;

  bool Has(TOpenOption option) const { return (Options & option) != 0; }
};

// A dialog of the window: its settings under the name the window gives it.
class TFileDialog : public QObject, public FileDialogSettings {
 public:
  TFileDialog(const char* name, QObject* parent) : QObject(parent) { setObjectName(name); }
};

// One filter entry as the dialog shows it and the patterns it matches.
struct FilterEntry {
  std::string label;
  std::string patterns;  // blank-separated, "*" when the entry names none
};
// Splits a filter. "*.*" becomes "*": on this system, as on the one the
// filters were written for, "all files" includes names without a dot.
std::vector<FilterEntry> ParseFilter(const std::string& filter);

}  // namespace quillbox::app
