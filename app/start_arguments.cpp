#include "app/start_arguments.h"

namespace quillbox::app {

const char* const kStartUsage =
    "Usage: quillbox [DOCUMENT]\n"
    "       quillbox --encrypt FILE...   (or --decrypt FILE...)\n"
    "  DOCUMENT             a .sec document (it waits for the password) or a text file\n"
    "  --encrypt, --decrypt the window starts with these files and folders and asks\n"
    "                       whether to encrypt (or decrypt) them; files that are\n"
    "                       encrypted already (or not encrypted) are left as they are\n"
    "  --help, --version\n";

StartArguments ParseStartArguments(const std::vector<std::string>& args) {
  StartArguments result;
  bool pathsOnly = false, endSeen = false;
  for (const std::string& arg : args) {
    // One "--" ends the options, also right after the verb (as the GNOME
    // Files extension writes it).
    if (arg == "--" && !endSeen && result.paths.empty()) {
      endSeen = pathsOnly = true;
      continue;
    }
    const bool option = !pathsOnly && arg.size() > 1 && arg[0] == '-';
    if (!option) {
      result.paths.push_back(arg);
    } else if ((arg == "--encrypt" || arg == "--decrypt") &&
               result.kind == StartArguments::Kind::Nothing && result.paths.empty() && !endSeen) {
      // The verb chosen in the file manager is kept: what the items hold
      // only decides which of them it leaves alone.
      result.kind = StartArguments::Kind::Files;
      result.encrypt = arg == "--encrypt";
      pathsOnly = true;
    } else if ((arg == "--help" || arg == "--version") && args.size() == 1) {
      result.kind = arg == "--help" ? StartArguments::Kind::Help : StartArguments::Kind::Version;
      return result;
    } else {
      return {StartArguments::Kind::Error, {}, "unknown option or misplaced: " + arg};
    }
  }
  if (result.kind == StartArguments::Kind::Files) {
    if (result.paths.empty()) {
      return {StartArguments::Kind::Error, {}, "--encrypt and --decrypt need files or folders"};
    }
    return result;
  }
  if (result.paths.size() > 1) {
    return {StartArguments::Kind::Error,
            {},
            "one document at a time; for many files use --encrypt or --decrypt"};
  }
  if (result.paths.size() == 1) result.kind = StartArguments::Kind::Document;
  return result;
}

}  // namespace quillbox::app
