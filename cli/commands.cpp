#include "cli/commands.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "cli/batch.h"
#include "cli/cli_host.h"
#include "cli/exit_status.h"
#include "cli/password.h"
#include "cli/terminal.h"
#include "containers/batch_summary.h"
#include "containers/document_text.h"
#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "containers/output_file.h"
#include "containers/session.h"
#include "containers/text_loader.h"
#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::cli {
namespace {

using containers::Outcome;
using containers::Session;

int Shred(const Options& options, Session& session, CliHost& host) {
  Batch batch(options, host);
  if (!options.yes) {
    const auto answer = AskYesNo(containers::SecureDeleteBatchQuestion(
        options.files[0], options.files.size(), batch.Files()));
    if (!answer) {
      Complain("no terminal to ask on; confirm with --yes");
      return kCommandFailed;
    }
    if (!*answer) {
      host.Log("secure delete canceled");
      return kSomeNotDone;
    }
  }
  // The count of deleted files the window also shows comes first, then the summary line,
  // also when an error ends the batch.
  containers::BatchSummary summary("deleted");
  return batch.Run(summary, [&](const std::string& p) { return session.SecureDeleteFile(p); });
}

std::vector<std::uint8_t> ReadStandardInput() {
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(std::cin), {});
}

bool FromStandardInput(const Options& options) {
  return options.files.empty() || options.files[0] == "-";
}

// The file `seal` writes: OUT as given, or the name a save gives TEXTFILE.
std::string SealTarget(const Options& options) {
  if (options.output) return *options.output;
  return containers::DocumentNameFor(options.files[0]);
}

// Only text becomes a document: a container (its ciphertext would be sealed
// over it) or bytes that are not text (decoding would change them) are refused.
std::optional<std::string> SealInput(const Options& options) {
  const bool fromInput = FromStandardInput(options);
  const std::string source = fromInput ? "standard input" : options.files[0];
  if (!fromInput) {
    const std::string& path = options.files[0];
    if (platform::LowerAscii(platform::ExtensionOf(path)) == ".sec" ||
        containers::LooksLikeHiddenName(path)) {
      Complain(path + " is an encrypted file, not text; use 'open' to read a document");
      return std::nullopt;
    }
  }
  std::vector<std::uint8_t> bytes =
      fromInput ? ReadStandardInput() : containers::ReadWholeFile(options.files[0]);
  const bool text = containers::IsLosslessText(bytes);
  std::optional<std::string> decoded;
  if (text) decoded = containers::NormaliseLineBreaks(containers::DecodeTextBytes(bytes));
  platform::secure_zero(bytes);
  if (!text) Complain(source + " is not UTF-8 text; nothing was sealed");
  return decoded;
}

// Refuses to replace an existing OUT unless told so.
bool MayWrite(const Options& options, const std::string& target) {
  if (!platform::EntryExists(target) || options.yes) return true;
  Complain(target + " exists already; replace it with --yes");
  return false;
}

int Seal(const Options& options, Session& session, CliHost& host) {
  const std::string target = SealTarget(options);
  if (!MayWrite(options, target)) return kSomeNotDone;
  std::optional<std::string> input = SealInput(options);
  if (!input) return kSomeNotDone;
  const platform::WipedText text(std::move(*input));
  platform::secure_zero(*input);
  if (session.SaveDocument(target, text.value)) return kAllDone;
  host.Log("Error with encryption. File not saved");
  return kSomeNotDone;
}

// Both names lead to one file (replacing a document by its own text would
// leave the text unencrypted and the document gone).
bool SameFile(const std::string& a, const std::string& b) {
  const auto first = platform::IdentityOf(a), second = platform::IdentityOf(b);
  return first && second && first->device == second->device && first->inode == second->inode;
}

bool WritesToStandardOutput(const Options& options) {
  return !options.output || *options.output == "-";
}

// Writes the text to `target` the way every output is written: under a
// temporary name beside it, private (0600), renamed into place when complete
// and on the device. Returns the name it was published under.
std::string SaveText(const Options& options, const std::string& target, const std::string& text) {
  containers::OutputFile out(platform::SystemFileOpener(), target);
  out.File().Write(text.data(), text.size());
  const auto attributes = platform::FreshAttributes(0600);
  if (!options.yes) return out.Publish(attributes);
  out.PublishOver(attributes);
  return target;
}

// Whether `open` may write where it was told to; says why not.
bool MayOpenInto(const Options& options, const std::string& document) {
  if (WritesToStandardOutput(options)) return true;
  if (SameFile(document, *options.output)) {
    Complain(*options.output + " is the document itself; its text goes to another file");
    return false;
  }
  return MayWrite(options, *options.output);
}

// Puts the opened text where it was asked for. Returns the exit status.
int Deliver(const Options& options, const std::string& document, const std::string& text,
            bool clean, CliHost& host) {
  const int status = clean ? kAllDone : kSomeNotDone;
  if (!WritesToStandardOutput(options)) {
    host.Log("Text saved as " + SaveText(options, *options.output, text));
    return status;
  }
  // What a wrong password gives is binary noise, which a terminal would take
  // for control sequences.
  if (!clean && ::isatty(STDOUT_FILENO)) {
    Complain(document + " did not decode as clean text; it is not shown on a terminal (save " +
             "it with -o FILE)");
    return status;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return status;
}

int Open(const Options& options, Session& session, CliHost& host) {
  const std::string& path = options.files[0];
  if (!platform::FileExists(path) && !platform::IsSymbolicLink(path)) {
    Complain(platform::DirectoryExists(path) ? path + " is a folder" : "cannot find " + path);
    return kSomeNotDone;
  }
  if (!MayOpenInto(options, path)) return kSomeNotDone;
  const std::optional<containers::OpenedDocument> opened = session.OpenDocument(path);
  if (!opened) {
    const bool document = containers::IsDocumentName(path);
    Complain(document ? path + " holds no text" : path + " is not an encrypted text document");
    return kSomeNotDone;
  }
  return Deliver(options, path, opened->text, opened->clean, host);
}

bool NeedsPassword(const Options& options) {
  switch (options.command) {
    case Command::Encrypt:
    case Command::Decrypt:
    case Command::Seal:
      return true;
    case Command::Open:
      return !containers::IsTextFileName(options.files[0]);
    case Command::Shred:
    case Command::Help:
    case Command::Version:
      return false;
  }
  return false;
}

int RunWithHost(const Options& options, CliHost& host) {
  Session session(host);
  containers::BatchSummary encrypted("encrypted"), decrypted("decrypted");
  switch (options.command) {
    case Command::Encrypt:
      return Batch(options, host).Run(encrypted, [&](const std::string& p) {
        return session.EncryptFile(p);
      });
    case Command::Decrypt:
      return Batch(options, host).Run(decrypted, [&](const std::string& p) {
        return session.DecryptFile(p);
      });
    case Command::Shred:
      return Shred(options, session, host);
    case Command::Seal:
      return Seal(options, session, host);
    case Command::Open:
      return Open(options, session, host);
    case Command::Help:
    case Command::Version:
      break;
  }
  return kCommandFailed;
}

}  // namespace

int Run(const Options& options) {
  if (options.command == Command::Help) {
    std::fputs(kUsage, stdout);
    return kAllDone;
  }
  if (options.command == Command::Version) {
    std::puts("quillbox-cli 1.0 (Quillbox L V1.0)");
    return kAllDone;
  }
  std::string password;
  if (NeedsPassword(options)) {
    const bool twice = options.command == Command::Encrypt || options.command == Command::Seal;
    std::string error;
    auto obtained = ObtainPassword({options.passwordFile, options.passwordFd}, twice, error);
    if (!obtained) {
      Complain(error);
      return kCommandFailed;
    }
    password = std::move(*obtained);
    if (IsBlankPassword(password)) {
      std::fputs("Please enter a password\n", stderr);
      return kCommandFailed;
    }
  }
  CliHost host(std::move(password), options.hideNames);
  try {
    return RunWithHost(options, host);
  } catch (const std::exception& e) {
    Complain(e.what());
    return kCommandFailed;
  }
}

}  // namespace quillbox::cli
