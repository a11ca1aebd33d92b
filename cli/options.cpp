#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

#include "cli/exit_status.h"
#include "platform/file_system.h"

namespace quillbox::cli {
namespace {

// Whether `id` was given on the command line.
bool IsGiven(OptionId id, const Options& options) {
  switch (id) {
    case OptionId::Recursive:
      return options.recursive;
    case OptionId::PasswordFile:
      return options.passwordFile.has_value();
    case OptionId::PasswordFd:
      return options.passwordFd.has_value();
    case OptionId::HideNames:
      return options.hideNames;
    case OptionId::KeepRandomOutput:
      return options.keepRandomOutput;
    case OptionId::Yes:
      return options.yes;
    case OptionId::Output:
      return options.output.has_value();
    case OptionId::LogFormat:
      return options.logFormat != LogFormat::Text;
    case OptionId::Help:
    case OptionId::Version:
      break;
  }
  return false;
}

// "encrypt, decrypt, verify and shred": the commands that take `id`.
std::string CommandsTaking(OptionId id) {
  std::vector<std::string> names;
  for (const auto& c : CommandTable()) {
    if ((c.takes & OptionBit(id)) != 0) names.emplace_back(c.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// "-r" or "--keep-random-output": the shortest spelling.
std::string ShortestSpelling(const OptionRow& row) {
  return row.letter != 0 ? std::string("-") + row.letter : std::string("--") + row.name;
}

// Checks the operands and options of the command, as its row has them.
std::string CheckOperands(const Options& options) {
  if (options.passwordFile && options.passwordFd) {
    return "give the password with --password-file or --password-fd, not both";
  }
  const CommandRow& command = *RowOf(options.command);
  for (const auto& option : OptionTable()) {
    if (!IsGiven(option.id, options) || (command.takes & OptionBit(option.id)) != 0) continue;
    const std::string takers = CommandsTaking(option.id);
    if (!takers.empty()) return ShortestSpelling(option) + " is for " + takers;
  }
  return command.checkOperands(options);
}

// A descriptor number: decimal digits only, small enough for an int.
std::optional<int> DescriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// What getopt_long returns for an option: its letter, or a value past every
// character for the options that have none.
int CodeOf(const OptionRow& row) {
  return row.letter != 0 ? row.letter : 256 + static_cast<int>(row.id);
}

const OptionRow* OptionOfCode(int code) {
  for (const auto& row : OptionTable()) {
    if (CodeOf(row) == code) return &row;
  }
  return nullptr;
}

// "-r, --recursive", "--password-file FILE", as --help shows them.
std::string Form(const OptionRow& row) {
  std::string form;
  if (row.letter != 0) form = std::string("-") + row.letter + ", ";
  form += std::string("--") + row.name;
  if (row.value) form += std::string(" ") + row.value;
  return form;
}

// "--password-file" or "-o", as the user may have written it.
std::string Spelling(const OptionRow& row, const std::string& written) {
  if (row.letter != 0 && !written.starts_with("--")) return std::string("-") + row.letter;
  return std::string("--") + row.name;
}

// Lines of `text` after the first start at `column`.
void AppendColumns(std::string& out, const std::string& left, const char* text,
                   std::size_t column) {
  out.append(2, ' ').append(left);
  if (left.size() + 2 + 2 > column) {
    out.append(1, '\n').append(column, ' ');
  } else {
    out.append(column - 2 - left.size(), ' ');
  }
  for (const char* c = text; *c; ++c) {
    out += *c;
    if (*c == '\n') out.append(column, ' ');
  }
  out += '\n';
}

// Applies one option to `options`; a usage error is returned.
std::string Apply(const OptionRow& row, const char* value, const std::string& written,
                  Options& options) {
  switch (row.id) {
    case OptionId::Recursive:
      options.recursive = true;
      break;
    case OptionId::PasswordFile:
      options.passwordFile = value;
      break;
    case OptionId::PasswordFd:
      options.passwordFd = DescriptorNumber(value);
      if (!options.passwordFd) {
        return Spelling(row, written) + " needs a file descriptor number, not " + value;
      }
      break;
    case OptionId::HideNames:
      options.hideNames = true;
      break;
    case OptionId::KeepRandomOutput:
      options.keepRandomOutput = true;
      break;
    case OptionId::Yes:
      options.yes = true;
      break;
    case OptionId::Output:
      options.output = value;
      break;
    case OptionId::LogFormat:
      if (std::strcmp(value, "text") == 0) {
        options.logFormat = LogFormat::Text;
      } else if (std::strcmp(value, "json") == 0) {
        options.logFormat = LogFormat::Json;
      } else {
        return Spelling(row, written) + " takes text or json, not " + value;
      }
      break;
    case OptionId::Help:
    case OptionId::Version:
      break;
  }
  return "";
}

// Takes an operand: the first is the command, the rest its files.
std::string Operand(const std::string& arg, bool& haveCommand, Options& options) {
  if (haveCommand) {
    options.files.push_back(arg);
    return "";
  }
  const auto& commands = CommandTable();
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const CommandRow& c) { return arg == c.name; });
  if (found == commands.end()) return "unknown command: " + arg;
  options.command = found->command;
  haveCommand = true;
  return "";
}

// An argument read as options that is also the name of an entry in the
// working folder: most likely a file name a wildcard expanded (`shred *` in a
// folder holding a file named "-ry" would read it as -r -y and delete every
// file and subfolder without asking). Refused before anything is done, since
// which of the two the person meant cannot be known.
std::string NamesAFile(const std::string& written) {
  if (!platform::EntryExists(written)) return "";
  return written + " is a file here as well as options; write ./" + written +
         " for the file, or put -- before the file names";
}

// Why getopt_long refused the argument `written` ('?' or ':' returned).
std::string Refusal(int code, const std::string& written) {
  const OptionRow* row = OptionOfCode(optopt);
  const bool isLong = written.starts_with("--");
  if (code == ':') return (row ? Spelling(*row, written) : written) + " needs a value";
  if (row && isLong) return std::string("--") + row->name + " takes no value";
  if (!isLong) return std::string("unknown option: -") + static_cast<char>(optopt);
  return "unknown or ambiguous option: " + written.substr(0, written.find('='));
}

}  // namespace

const std::vector<OptionRow>& OptionTable() {
  static const std::vector<OptionRow> table = {
      {OptionId::Recursive, "recursive", 'r', nullptr,
       "a folder stands for the files in it and in its subfolders,\n"
       "taken in name order; symbolic links and special files in\n"
       "it are left as they are. encrypt leaves what is encrypted\n"
       "already, decrypt and verify what is not a file container;\n"
       "shred also removes each folder it leaves empty"},
      {OptionId::PasswordFile, "password-file", 0, "FILE",
       "the password is FILE's content less one trailing line break;\n"
       "it must be UTF-8 text"},
      {OptionId::PasswordFd, "password-fd", 0, "N",
       "the same, read from the open file descriptor N; without either\n"
       "option the password is read from the terminal"},
      {OptionId::HideNames, "hide-names", 0, nullptr,
       "encrypt file names too; calls for a long password, see the\n"
       "manual page. Containers with hidden names are decrypted with\n"
       "or without it"},
      {OptionId::KeepRandomOutput, "keep-random-output", 0, nullptr,
       "decrypt: write a file that looks like random data all the\n"
       "same, keeping its container. Without it such a file is\n"
       "taken for a wrong password's result and not written; use\n"
       "it for files random-looking by nature (compressed or\n"
       "encrypted data)"},
      {OptionId::Yes, "yes", 'y', nullptr,
       "answer yes: delete without asking, replace an existing OUT\n"
       "(never with text that did not decode cleanly)"},
      {OptionId::Output, "output", 'o', "OUT",
       "seal and open: the file to write (open: - for standard output)"},
      {OptionId::LogFormat, "log-format", 0, "FORMAT",
       "json: write the log on standard error as JSON lines, one\n"
       "object per log line, per file (its outcome) and for the\n"
       "summary (its counts), for scripts; text (the default): as\n"
       "the window writes it"},
      {OptionId::Help, "help", 0, nullptr, "print this help"},
      {OptionId::Version, "version", 0, nullptr, "print the version"},
  };
  return table;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  // getopt_long takes writable strings, the program's name first.
  std::vector<std::string> copies;
  copies.reserve(args.size() + 1);
  copies.push_back("quillbox-cli");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : copies) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::vector<option> longOptions;
  // "-": operands come back in order as code 1, whatever POSIXLY_CORRECT
  // says, so that options may follow the command; ":": a missing value is
  // told apart from an unknown option.
  std::string shortOptions = "-:";
  for (const auto& row : OptionTable()) {
    const int takes = row.value ? required_argument : no_argument;
    longOptions.push_back({row.name, takes, nullptr, CodeOf(row)});
    if (row.letter == 0) continue;
    shortOptions += row.letter;
    if (row.value) shortOptions += ':';
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  Options options;
  bool haveCommand = false;
  optind = 0;  // a fresh scan, also when called again
  opterr = 0;  // the messages are ours
  const int argc = static_cast<int>(copies.size());
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) {
      // "--" ends the options; beside a file of that name, it may have been
      // meant as the file, which would then be silently left out.
      const bool ended =
          before < argc && optind == before + 1 && copies[static_cast<std::size_t>(before)] == "--";
      if (ended && !NamesAFile("--").empty()) {
        error = "-- is a file here as well as the end of the options; write ./-- for the file";
        return std::nullopt;
      }
      break;
    }
    const std::string& written = copies[static_cast<std::size_t>(before)];
    // Checked before an option takes effect, --help and --version too.
    if (code != 1) error = NamesAFile(written);
    if (!error.empty()) return std::nullopt;
    if (code == 1) {
      error = Operand(optarg, haveCommand, options);
    } else if (code == '?' || code == ':') {
      error = Refusal(code, written);
    } else {
      const OptionRow& row = *OptionOfCode(code);
      if (row.id == OptionId::Help || row.id == OptionId::Version) {
        options.command = row.id == OptionId::Help ? Command::Help : Command::Version;
        return options;
      }
      error = Apply(row, optarg, written, options);
    }
    if (!error.empty()) return std::nullopt;
  }
  // After "--" everything is an operand, "--yes" and "-r" too.
  for (int i = optind; i < argc; ++i) {
    error = Operand(copies[static_cast<std::size_t>(i)], haveCommand, options);
    if (!error.empty()) return std::nullopt;
  }
  if (!haveCommand) {
    error = "no command given";
    return std::nullopt;
  }
  error = CheckOperands(options);
  if (!error.empty()) return std::nullopt;
  return options;
}

std::string Usage() {
  std::string text = "Usage: quillbox-cli [OPTION...] COMMAND ARGS\n";
  std::size_t width = 0;
  for (const auto& c : CommandTable()) {
    width = std::max(width, std::strlen(c.name) + 1 + std::strlen(c.synopsis));
  }
  for (const auto& c : CommandTable()) {
    AppendColumns(text, std::string(c.name) + " " + c.synopsis, c.help, width + 4);
  }
  text += "\n";
  for (const auto& row : OptionTable()) AppendColumns(text, Form(row), row.help, 24);
  text +=
      "\n"
      "Options and operands may come in any order; \"--\" ends the options, so that\n"
      "what follows it is a file even when it begins with \"-\". Short options may\n"
      "be bundled (-ry) and a value may be attached (--password-file=FILE, -oOUT).\n"
      "An argument read as options that is also the name of a file here is refused\n"
      "(a file named -ry that \"shred *\" would pass): write ./-ry, or put -- first.\n"
      "\n"
      "Log lines go to standard error; encrypt, decrypt, verify and shred end with a\n"
      "summary line such as \"12 encrypted, 1 skipped, 0 kept unverified, 0 failed\".\n"
      "Control characters and bytes that are not UTF-8 in names are shown escaped\n"
      "(\\n, \\t, \\x1b, \\u202e; see the manual page). Ctrl+C, SIGTERM, SIGHUP and\n"
      "SIGQUIT stop them after the file in progress; the password file is never taken\n"
      "up by them. verify writes nothing: no output, no temporary file, no change to\n"
      "the container. open does not print text that did not decode cleanly (a wrong\n"
      "password's) on a terminal.\n"
      "\n"
      "seal keeps every character of the text as it is, and normalises three things: CR LF\n"
      "and lone CR line breaks become LF, a byte-order mark is dropped, and UTF-16 text\n"
      "(with its mark) is stored as text, which open gives back as UTF-8. Text holding\n"
      "control characters other than tab, line breaks, ESC and form feed, private-use\n"
      "characters or Unicode noncharacters (U+FFFE) is refused: open would take it for the\n"
      "noise of a wrong password.\n"
      "\n"
      "Exit status:\n";
  for (const auto& status : kExitStatusTable) {
    AppendColumns(text, std::to_string(status.code), status.help, 7);
  }
  return text;
}

}  // namespace quillbox::cli
