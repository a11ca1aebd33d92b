#include "cli/options.h"

#include <map>

namespace quillbox::cli {
namespace {

const std::map<std::string, Command> kCommands = {
    {"encrypt", Command::Encrypt}, {"decrypt", Command::Decrypt}, {"shred", Command::Shred},
    {"seal", Command::Seal},       {"open", Command::Open},
};

bool IsBatch(Command command) {
  return command == Command::Encrypt || command == Command::Decrypt || command == Command::Shred;
}

std::string CheckSeal(const Options& options) {
  const std::size_t n = options.files.size();
  if (n > 1) return "seal takes one text file at most";
  const bool fromInput = n == 0 || options.files[0] == "-";
  if (fromInput && !options.output) return "seal from standard input needs -o OUT";
  if (options.output == "-") return "seal writes its document to a file; -o - is for open";
  if (fromInput && options.passwordFd == 0) {
    return "the text and the password cannot both come from standard input";
  }
  return "";
}

// Checks the operands and options each command takes.
std::string CheckOperands(const Options& options) {
  if (options.passwordFile && options.passwordFd) {
    return "give the password with --password-file or --password-fd, not both";
  }
  if (options.recursive && !IsBatch(options.command)) {
    return "-r is for encrypt, decrypt and shred";
  }
  if (options.keepRandomOutput && options.command != Command::Decrypt) {
    return "--keep-random-output is for decrypt";
  }
  const std::size_t n = options.files.size();
  switch (options.command) {
    case Command::Encrypt:
    case Command::Decrypt:
    case Command::Shred:
      return n == 0 ? "no files given" : "";
    case Command::Seal:
      return CheckSeal(options);
    case Command::Open:
      return n != 1 ? "open takes one document" : "";
    case Command::Help:
    case Command::Version:
      return "";
  }
  return "";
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

}  // namespace

const char* const kUsage =
    "Usage: quillbox-cli [OPTION...] COMMAND ARGS\n"
    "  encrypt [-r] FILE...      encrypt each file into a container beside it\n"
    "  decrypt [-r] FILE...      turn each container back into its file\n"
    "  shred [-r] FILE...        overwrite and delete each file (asks first, unless --yes)\n"
    "  seal [-o OUT] [TEXTFILE]  save a text file (or standard input, also written -) as\n"
    "                            an encrypted text document; OUT defaults to TEXTFILE's\n"
    "                            name with .sec (other dots in it become dashes)\n"
    "  open [-o OUT] DOCUMENT    print a document's text to standard output (also -o -),\n"
    "                            or save it as the file OUT\n"
    "  --help, --version\n"
    "\n"
    "  -r, --recursive       a folder stands for the files in it and in its subfolders,\n"
    "                        taken in name order; symbolic links are not followed. encrypt\n"
    "                        leaves what is encrypted already, decrypt what is not a file\n"
    "                        container; shred also removes each folder it leaves empty\n"
    "  --password-file FILE  the password is FILE's content less one trailing line break;\n"
    "                        it must be UTF-8 text\n"
    "  --password-fd N       the same, read from the open file descriptor N; without either\n"
    "                        option the password is read from the terminal\n"
    "  --hide-names          encrypt file names too (and restore them when decrypting);\n"
    "                        calls for a long password, see the manual page\n"
    "  --keep-random-output  decrypt: write a file that looks like random data all the\n"
    "                        same, keeping its container. Without it such a file is\n"
    "                        taken for a wrong password's result and not written; use\n"
    "                        it for files random-looking by nature (compressed or\n"
    "                        encrypted data)\n"
    "  --yes                 answer yes: delete without asking, replace an existing OUT\n"
    "                        (never with text that did not decode cleanly)\n"
    "\n"
    "Log lines go to standard error; encrypt, decrypt and shred end with a summary line\n"
    "such as \"12 encrypted, 1 skipped, 0 kept unverified, 0 failed\". Ctrl+C, SIGTERM,\n"
    "SIGHUP and SIGQUIT stop them after the file in progress; the password file is never\n"
    "taken up by them. open does not print text that did not decode cleanly (a wrong\n"
    "password's) on a terminal.\n"
    "\n"
    "seal keeps every character of the text as it is, and normalises three things: CR LF\n"
    "and lone CR line breaks become LF, a byte-order mark is dropped, and UTF-16 text\n"
    "(with its mark) is stored as text, which open gives back as UTF-8. Text holding\n"
    "control characters other than tab, line breaks, ESC and form feed, private-use\n"
    "characters or Unicode noncharacters (U+FFFE) is refused: open would take it for the\n"
    "noise of a wrong password.\n"
    "\n"
    "Exit status:\n"
    "  0    every file was processed (and every decrypted file verified)\n"
    "  1    some file was skipped, refused or failed, or looked like random data when\n"
    "       decrypted and was not written (the log says which and why)\n"
    "  2    usage error, missing, unreadable or not UTF-8 password, an output that is\n"
    "       an input, or an error that ended the command (a full disk, a folder that\n"
    "       takes no files); files not reached are untouched\n"
    "  3    every file was decrypted, but nothing in some of them proves the password\n"
    "       right: their containers were kept beside them\n"
    "  129  stopped by SIGHUP (the terminal closed)\n"
    "  130  stopped by SIGINT (Ctrl+C)\n"
    "  131  stopped by SIGQUIT (Ctrl+\\)\n"
    "  143  stopped by SIGTERM (kill, timeout, a service stopping); after any of these\n"
    "       the file in progress was finished and the files not reached yet are untouched\n";

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  bool haveCommand = false, operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue =
        arg == "--password-file" || arg == "--password-fd" || (arg == "-o" && haveCommand);
    if (!operandsOnly && takesValue && i + 1 >= args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    if (operandsOnly || arg == "-" || arg.empty() || arg[0] != '-') {
      if (!haveCommand) {
        const auto found = kCommands.find(arg);
        if (found == kCommands.end()) {
          error = "unknown command: " + arg;
          return std::nullopt;
        }
        options.command = found->second;
        haveCommand = true;
      } else {
        options.files.push_back(arg);
      }
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "--password-file") {
      options.passwordFile = args[++i];
    } else if (arg == "--password-fd") {
      options.passwordFd = DescriptorNumber(args[++i]);
      if (!options.passwordFd) {
        error = "--password-fd needs a file descriptor number, not " + args[i];
        return std::nullopt;
      }
    } else if (arg == "-o" &&
               (options.command == Command::Seal || options.command == Command::Open)) {
      options.output = args[++i];
    } else if (arg == "-r" || arg == "--recursive") {
      options.recursive = true;
    } else if (arg == "--keep-random-output") {
      options.keepRandomOutput = true;
    } else if (arg == "--hide-names") {
      options.hideNames = true;
    } else if (arg == "--yes") {
      options.yes = true;
    } else if (arg == "--help" || arg == "--version") {
      options.command = arg == "--help" ? Command::Help : Command::Version;
      return options;
    } else {
      error = "unknown option: " + arg;
      return std::nullopt;
    }
  }
  if (!haveCommand) {
    error = "no command given";
    return std::nullopt;
  }
  error = CheckOperands(options);
  if (!error.empty()) return std::nullopt;
  return options;
}

}  // namespace quillbox::cli
