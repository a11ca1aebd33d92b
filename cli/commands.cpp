#include "cli/commands.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>

#include "cli/cli_host.h"
#include "cli/password.h"
#include "cli/terminal.h"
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

constexpr int kAllDone = 0, kSomeNotDone = 1, kCommandFailed = 2;

void Complain(const std::string& message) {
  std::fprintf(stderr, "quillbox-cli: %s\n", message.c_str());
}

// What the window's file dialog guarantees: the path names an existing file.
bool CheckIsFile(const std::string& path) {
  if (platform::FileExists(path) || platform::IsSymbolicLink(path)) return true;
  Complain(platform::DirectoryExists(path) ? path + " is a folder" : "cannot find " + path);
  return false;
}

int ForEachFile(const Options& options, const std::function<Outcome(const std::string&)>& op) {
  int status = kAllDone;
  for (const auto& path : options.files) {
    if (!CheckIsFile(path) || op(path) != Outcome::Done) status = kSomeNotDone;
  }
  return status;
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
  int deleted = 0;
  int status = kAllDone;
  try {
    for (const auto& path : files) {
      const bool done = CheckIsFile(path) && session.SecureDeleteFile(path) == Outcome::Done;
      deleted += done;
      if (!done) status = kSomeNotDone;
    }
  } catch (...) {
    host.Log(std::to_string(deleted) + " files deleted");
    throw;
  }
  host.Log(std::to_string(deleted) + " files deleted");
  return status;
}

std::string ReadStandardInput() {
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(std::cin), {});
  std::string text = containers::DecodeTextBytes(bytes);
  platform::secure_zero(bytes);
  return text;
}

// The file `seal` writes: OUT as given, or the name a save gives TEXTFILE.
std::string SealTarget(const Options& options) {
  if (options.output) return *options.output;
  return containers::DocumentNameFor(options.files[0]);
}

int Seal(const Options& options, Session& session, CliHost& host) {
  const std::string target = SealTarget(options);
  if (platform::EntryExists(target) && !options.yes) {
    Complain(target + " exists already; replace it with --yes");
    return kSomeNotDone;
  }
  std::string text =
      options.files.empty() ? ReadStandardInput() : containers::LoadTextFile(options.files[0]);
  host.SetEditorText(containers::NormaliseLineBreaks(text));
  platform::secure_zero(text);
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
    default:
      return false;
  }
}

int RunWithHost(const Options& options, CliHost& host) {
  Session session(host);
  switch (options.command) {
    case Command::Encrypt:
      return ForEachFile(options, [&](const std::string& p) { return session.EncryptFile(p); });
    case Command::Decrypt:
      return ForEachFile(options, [&](const std::string& p) { return session.DecryptFile(p); });
    case Command::Shred:
      return Shred(options, session, host);
    case Command::Seal:
      return Seal(options, session, host);
    case Command::Open:
      return Open(options, session, host);
    default:
      return kCommandFailed;
  }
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
