#include "app/start_arguments.h"

#include <filesystem>

#include "containers/format/file_kind.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/folder.h"

namespace quillbox::app {

const char* const kStartUsage =
    "Usage: quillbox [DOCUMENT]\n"
    "       quillbox --encrypt FILE...   (or --decrypt FILE...)\n"
    "  DOCUMENT             a .sec document (it waits for the password) or a text file;\n"
    "                       an encrypted file (report.gkg.sec) is offered for decryption\n"
    "  --encrypt, --decrypt a small dialog asks for the password (twice to encrypt)\n"
    "                       and encrypts (or decrypts) these files and folders; files\n"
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

bool IsFileContainerAtStart(const std::string& path) {
  const containers::FileKind named = containers::KindOfName(path);
  if (named != containers::FileKind::FileContainer &&
      named != containers::FileKind::HiddenNameContainer) {
    return false;
  }
  // A name that leads to no file goes to the editor, which says so, as for
  // any document; the batch would only skip it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  try {
    // The content has the last word: a person's file under such a name
    // opens as it would have.
    const containers::FileKind kind =
        containers::KindOf(platform::Folder::Holding(path), platform::FileNameOf(path), true,
                           platform::SystemFileOpener());
    return kind == named;
  } catch (const platform::EFileError&) {
    return false;
  }
}

}  // namespace quillbox::app
