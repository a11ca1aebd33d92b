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

#include "cli/cli_host.h"
#include "cli/password.h"
#include "cli/terminal.h"
#include "containers/batch_summary.h"
#include "containers/document_text.h"
#include "containers/file_names.h"
#include "containers/session.h"
#include "containers/text_loader.h"
#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"

namespace quillbox::cli {
namespace {

using containers::Outcome;
using containers::Session;

constexpr int kAllDone = 0, kSomeNotDone = 1, kCommandFailed = 2, kSomeKeptUnverified = 3;

// The exit status of a batch: whatever went worst.
int StatusOf(const containers::BatchSummary& summary) {
  if (summary.Skipped() > 0 || summary.Failed() > 0) return kSomeNotDone;
  if (summary.KeptUnverified() > 0) return kSomeKeptUnverified;
  return kAllDone;
}

void Complain(const std::string& message) {
  std::fprintf(stderr, "quillbox-cli: %s\n", message.c_str());
}

// What the window's file dialog guarantees: the path names an existing file.
bool CheckIsFile(const std::string& path) {
  if (platform::FileExists(path) || platform::IsSymbolicLink(path)) return true;
  Complain(platform::DirectoryExists(path) ? path + " is a folder" : "cannot find " + path);
  return false;
}

// Runs `op` on every file and ends with the summary line, also when an
// error ends the batch early (then the files not reached are not counted).
int ForEachFile(const Options& options, CliHost& host, containers::BatchSummary& summary,
                const std::function<Outcome(const std::string&)>& op) {
  try {
    for (const auto& path : options.files) {
      summary.Add(CheckIsFile(path) ? op(path) : Outcome::Skipped);
    }
  } catch (...) {
    host.Log(summary.Text());
    throw;
  }
  host.Log(summary.Text());
  return StatusOf(summary);
}

int Shred(const Options& options, Session& session, CliHost& host) {
  const auto& files = options.files;
  if (!options.yes) {
    std::string question = "Do you realy want to delete " + platform::FileNameOf(files[0]);
    if (files.size() > 1) {
      question += " plus " + std::to_string(files.size() - 1) + " other files";
    }
    const auto answer = AskYesNo(question);
    if (!answer) {
      Complain("no terminal to ask on; confirm with --yes");
      return kCommandFailed;
    }
    if (!*answer) {
      host.Log("secure delete canceled");
      return kSomeNotDone;
    }
  }
  // The design's count of deleted files comes first, then the summary line,
  // also when an error ends the batch.
  containers::BatchSummary summary("deleted");
  try {
    for (const auto& path : files) {
      summary.Add(CheckIsFile(path) ? session.SecureDeleteFile(path) : Outcome::Skipped);
    }
  } catch (...) {
    host.Log(std::to_string(summary.Done()) + " files deleted");
    host.Log(summary.Text());
    throw;
  }
  host.Log(std::to_string(summary.Done()) + " files deleted");
  host.Log(summary.Text());
  return StatusOf(summary);
}

std::vector<std::uint8_t> ReadStandardInput() {
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(std::cin), {});
}

// The file `seal` writes: OUT as given, or the name a save gives TEXTFILE.
std::string SealTarget(const Options& options) {
  if (options.output) return *options.output;
  return containers::DocumentNameFor(options.files[0]);
}

// Only text becomes a document: a container (its ciphertext would be sealed
// over it) or bytes that are not text (decoding would change them) are refused.
std::optional<std::string> SealInput(const Options& options) {
  const std::string source = options.files.empty() ? "standard input" : options.files[0];
  if (!options.files.empty()) {
    const std::string& path = options.files[0];
    if (platform::LowerAscii(platform::ExtensionOf(path)) == ".sec" ||
        containers::LooksLikeHiddenName(path)) {
      Complain(path + " is an encrypted file, not text; use 'open' to read a document");
      return std::nullopt;
    }
  }
  std::vector<std::uint8_t> bytes =
      options.files.empty() ? ReadStandardInput() : containers::ReadWholeFile(options.files[0]);
  const bool text = containers::IsLosslessText(bytes);
  std::optional<std::string> decoded;
  if (text) decoded = containers::NormaliseLineBreaks(containers::DecodeTextBytes(bytes));
  platform::secure_zero(bytes);
  if (!text) Complain(source + " is not UTF-8 text; nothing was sealed");
  return decoded;
}

int Seal(const Options& options, Session& session, CliHost& host) {
  const std::string target = SealTarget(options);
  if (platform::EntryExists(target) && !options.yes) {
    Complain(target + " exists already; replace it with --yes");
    return kSomeNotDone;
  }
  std::optional<std::string> text = SealInput(options);
  if (!text) return kSomeNotDone;
  host.SetEditorText(*text);
  platform::secure_zero(*text);
  if (options.output) {
    if (!session.SealEditorText()) {
      host.Log("Error with encryption. File not saved");
      return kSomeNotDone;
    }
    session.WriteBufferToFile(target);
    host.Log("File saved as " + target);
    return kAllDone;
  }
  host.UpdateTitle(options.files[0]);
  const bool empty = host.EditorText().empty();
  session.SaveDocument();
  return empty ? kSomeNotDone : kAllDone;
}

int Open(const Options& options, Session& session, CliHost& host) {
  const std::string& path = options.files[0];
  if (!CheckIsFile(path)) return kSomeNotDone;
  const containers::OpenResult result = session.OpenDocument(path);
  if (result == containers::OpenResult::NotLoaded) {
    const bool document = containers::IsDocumentName(path);
    Complain(document ? path + " holds no text" : path + " is not an encrypted text document");
    return kSomeNotDone;
  }
  const std::string text = host.EditorText();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return result == containers::OpenResult::Loaded ? kAllDone : kSomeNotDone;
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
      return ForEachFile(options, host, encrypted,
                         [&](const std::string& p) { return session.EncryptFile(p); });
    case Command::Decrypt:
      return ForEachFile(options, host, decrypted,
                         [&](const std::string& p) { return session.DecryptFile(p); });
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
    auto obtained = ObtainPassword(options.passwordFile, twice, error);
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
