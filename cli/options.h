// The command line of quillbox-cli. One table of options drives the parser
// (getopt_long), the option lines of --help, and the check of the manual
// page's synopsis and option list (see tests/cli).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbox::cli {

enum class Command { Encrypt, Decrypt, Verify, Shred, Seal, Open, Help, Version };

struct Options {
  Command command = Command::Help;
  std::optional<std::string> passwordFile;
  std::optional<int> passwordFd;
  bool hideNames = false;
  bool yes = false;
  bool recursive = false;
  bool keepRandomOutput = false;      // decrypt: write outputs that look like random data
  std::optional<std::string> output;  // seal -o, open -o
  std::vector<std::string> files;
};

enum class OptionId {
  Recursive,
  PasswordFile,
  PasswordFd,
  HideNames,
  KeepRandomOutput,
  Yes,
  Output,
  Help,
  Version
};

// One option: its long name (without "--"), its short letter (0: none; a
// short form is given only where other tools use the same letter), the name
// of its value in --help (nullptr: it takes none) and its lines in --help.
struct OptionRow {
  OptionId id;
  const char* name;
  char letter;
  const char* value;
  const char* help;
};
const std::vector<OptionRow>& OptionTable();

// One command: its name, what follows it in the synopsis, and its lines in
// --help.
struct CommandRow {
  Command command;
  const char* name;
  const char* synopsis;
  const char* help;
};
const std::vector<CommandRow>& CommandTable();

// Parses the arguments (without the program's name); options and operands may
// come in any order, "--" ends the options. On a usage error returns nothing
// and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The whole text of --help.
std::string Usage();

}  // namespace quillbox::cli
