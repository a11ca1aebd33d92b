// The command line of quillbox-cli. One table of options and one of commands
// drive the parser (getopt_long), the lines of --help, and the check of the
// manual page's synopsis and option list (see tests/cli). A command's row
// carries every rule that differs between commands, so that adding one is
// adding a row.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/log_writer.h"

namespace quillbox::containers {
class FileBatch;
class Session;
enum class BatchKind;
}  // namespace quillbox::containers

namespace quillbox::cli {

class CliHost;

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
  LogFormat logFormat = LogFormat::Text;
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
  LogFormat,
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

// The bit of an option in CommandRow::takes.
constexpr unsigned OptionBit(OptionId id) {
  return 1u << static_cast<unsigned>(id);
}

// Whether a command reads a password before it begins.
enum class PasswordUse {
  None,
  Always,
  // A document needs one; a file whose name open reads as plain text none.
  ForDocuments,
};

// The question a command asks before it begins (unless --yes), and the log
// line when the answer is no.
struct Confirmation {
  std::string (*question)(const Options& options, const containers::FileBatch& files);
  const char* declined;
};

// One command: its name, what follows it in the synopsis, its lines in
// --help, and its rules.
struct CommandRow {
  Command command;
  const char* name;
  const char* synopsis;
  const char* help;
  PasswordUse password;
  // A new password: typed twice at the terminal, and warned about when weak.
  bool typedTwice;
  const Confirmation* confirmation;  // nullptr: it goes ahead without asking
  // The kind of the batch of files it runs over (see batch.h); nothing for a
  // command that reads one named file (or standard input), which is checked
  // to be a regular file before the password is asked.
  std::optional<containers::BatchKind> batch;
  // Which of the options meant for some commands only it takes
  // (OptionBit); an option no row takes is for every command.
  unsigned takes;
  // The usage error in its operands, or "".
  std::string (*checkOperands)(const Options& options);
  // Does the work; returns the exit status (see exit_status.h).
  int (*run)(const CommandRow& row, const Options& options, containers::Session& session,
             CliHost& host);
};
const std::vector<CommandRow>& CommandTable();
// The row of `command`; nullptr for Help and Version, which are options.
const CommandRow* RowOf(Command command);

// Parses the arguments (without the program's name); options and operands may
// come in any order, "--" ends the options. On a usage error returns nothing
// and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The whole text of --help.
std::string Usage();

}  // namespace quillbox::cli
