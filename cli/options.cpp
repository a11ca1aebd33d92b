#include "cli/options.h"

#include <map>

namespace quillbox::cli {
namespace {

const std::map<std::string, Command> kCommands = {
    {"encrypt", Command::Encrypt}, {"decrypt", Command::Decrypt}, {"shred", Command::Shred},
    {"seal", Command::Seal},       {"open", Command::Open},
};

// Checks the number of operands each command takes.
std::string CheckOperands(const Options& options) {
  const std::size_t n = options.files.size();
  switch (options.command) {
    case Command::Encrypt:
    case Command::Decrypt:
    case Command::Shred:
      return n == 0 ? "no files given" : "";
    case Command::Seal:
      if (n > 1) return "seal takes one text file at most";
      return n == 0 && !options.output ? "seal from standard input needs -o OUT" : "";
    case Command::Open:
      return n != 1 ? "open takes one document" : "";
    case Command::Help:
    case Command::Version:
      return "";
  }
  return "";
}

}  // namespace

const char* const kUsage =
    "Usage: quillbox-cli [--password-file FILE] [--hide-names] [--yes] COMMAND ARGS\n"
    "  encrypt FILE...           encrypt each file into a container beside it\n"
    "  decrypt FILE...           turn each container back into its file\n"
    "  shred FILE...             overwrite and delete each file (asks first, unless --yes)\n"
    "  seal [-o OUT] [TEXTFILE]  save a text file (or standard input) as an encrypted\n"
    "                            text document; OUT defaults to TEXTFILE's name with .sec\n"
    "  open DOCUMENT             print a document's text to standard output\n"
    "  --help, --version\n"
    "\n"
    "  --password-file FILE  the password is FILE's content less one trailing line break;\n"
    "                        without it the password is read from the terminal\n"
    "  --hide-names          encrypt file names too (and restore them when decrypting)\n"
    "  --yes                 answer yes: delete without asking, replace an existing OUT\n"
    "\n"
    "Log lines go to standard error; encrypt, decrypt and shred end with a summary line\n"
    "such as \"12 encrypted, 1 skipped, 0 kept unverified, 0 failed\".\n"
    "\n"
    "Exit status:\n"
    "  0  every file was processed (and every decrypted file verified)\n"
    "  1  some file was skipped, refused or failed (the log says which and why)\n"
    "  2  usage error, missing or unreadable password, or an error that ended the\n"
    "     command (a full disk, a folder that takes no files); files not reached are\n"
    "     untouched\n"
    "  3  every file was decrypted, but some could not be verified or look like the\n"
    "     result of a wrong password: their containers were kept beside them\n";

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  bool haveCommand = false, operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--password-file" || (arg == "-o" && haveCommand);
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
    } else if (arg == "-o" && options.command == Command::Seal) {
      options.output = args[++i];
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
