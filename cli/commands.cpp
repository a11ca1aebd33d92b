#include "cli/commands.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cli/batch.h"
#include "cli/cli_host.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/named_entry.h"
#include "cli/password.h"
#include "cli/password_warning.h"
#include "cli/terminal.h"
#include "containers/batch/batch_summary.h"
#include "containers/files/file_steps.h"
#include "containers/files/leftovers.h"
#include "containers/files/output_file.h"
#include "containers/format/document_text.h"
#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/session/session.h"
#include "containers/session/text_loader.h"
#include "containers/verdict/plaintext_check.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/secure_zero.h"
#include "platform/version.h"
#include "platform/wiped.h"

namespace quillbox::cli {
namespace {

using containers::Outcome;
using containers::Session;
using Kind = platform::FolderEntryInfo::Kind;

// Runs `op` on every file of the batch of the row's kind, after the row's
// question when it has one and --yes was not given.
int RunBatch(const CommandRow& row, const Options& options, CliHost& host,
             containers::BatchSummary& summary, const Batch::Operation& op) {
  Batch batch(options, *row.batch, host);
  if (row.confirmation && !options.yes) {
    const auto answer = AskYesNo(row.confirmation->question(options, batch.Files()));
    if (!answer) {
      if (!EndingSignal()) Complain("no terminal to ask on; confirm with --yes");
      return kCommandFailed;
    }
    if (!*answer) {
      host.Log(row.confirmation->declined);
      return kSomeNotDone;
    }
  }
  return batch.Run(summary, op);
}

int Encrypt(const CommandRow& row, const Options& options, Session& session, CliHost& host) {
  containers::BatchSummary summary("encrypted");
  return RunBatch(
      row, options, host, summary,
      [&](const platform::Folder& folder, const std::string& name, containers::DeviceGroup& group) {
        return session.EncryptFile(folder, name, group);
      });
}

int Decrypt(const CommandRow& row, const Options& options, Session& session, CliHost& host) {
  containers::BatchSummary summary("decrypted");
  const auto randomLooking = options.keepRandomOutput ? containers::RandomLooking::Keep
                                                      : containers::RandomLooking::Withhold;
  return RunBatch(
      row, options, host, summary,
      [&](const platform::Folder& folder, const std::string& name, containers::DeviceGroup& group) {
        return session.DecryptFile(folder, name, group, randomLooking);
      });
}

int Verify(const CommandRow& row, const Options& options, Session& session, CliHost& host) {
  auto summary = containers::BatchSummary::ForVerification();
  return RunBatch(
      row, options, host, summary,
      [&](const platform::Folder& folder, const std::string& name, containers::DeviceGroup&) {
        return containers::EndedTask(session.VerifyFile(folder, name));
      });
}

std::string ShredQuestion(const Options& options, const containers::FileBatch& files) {
  return containers::SecureDeleteBatchQuestion(options.files[0], options.files.size(), files);
}

const Confirmation kShredConfirmation{ShredQuestion, "secure delete canceled"};

int Shred(const CommandRow& row, const Options& options, Session& session, CliHost& host) {
  // The count of deleted files the window also shows comes first, then the summary line,
  // also when an error ends the batch.
  containers::BatchSummary summary("deleted");
  return RunBatch(
      row, options, host, summary,
      [&](const platform::Folder& folder, const std::string& name, containers::DeviceGroup& group) {
        return session.SecureDeleteFile(folder, name, group);
      });
}

// Standard input to its end; nothing when an ending signal arrives first
// (a pipe whose writer never closes it would otherwise keep the program).
std::optional<std::vector<std::uint8_t>> ReadStandardInput() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    if (!WaitForInput(STDIN_FILENO)) {
      platform::secure_zero(bytes);
      platform::secure_zero(buffer, sizeof buffer);
      return std::nullopt;
    }
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      platform::secure_zero(bytes);
      throw platform::EFileError(std::string("Cannot read standard input. ") + std::strerror(e));
    }
    if (n == 0) break;
    // Grown by hand so that no copy of the text is left behind in freed memory.
    if (bytes.size() + static_cast<std::size_t>(n) > bytes.capacity()) {
      std::vector<std::uint8_t> larger;
      larger.reserve(2 * (bytes.size() + static_cast<std::size_t>(n)));
      larger.assign(bytes.begin(), bytes.end());
      platform::secure_zero(bytes);
      bytes.swap(larger);
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  platform::secure_zero(buffer, sizeof buffer);
  return bytes;
}

bool FromStandardInput(const Options& options) {
  return options.files.empty() || options.files[0] == "-";
}

// The file `seal` writes: OUT as given, or the name proposed for TEXTFILE.
std::string SealTarget(const Options& options) {
  if (options.output) return *options.output;
  return containers::DocumentNameFor(options.files[0]);
}

// A document is known by its name alone: one that open would not take as a
// document (report.v2.sec, NOTES.SEC) would be sealed and then refused.
bool IsNameOpenTakes(const std::string& target) {
  if (containers::IsDocumentName(target)) return true;
  Complain(target + " is not a name open takes as a document (a single extension, .sec); " +
           "seal into " + containers::DocumentNameFor(target) + " instead");
  return false;
}

// A file named on the command line must be a regular file: a named pipe
// would keep the program waiting for a writer that may never come, and a
// device would be read without end. Refused before the password is asked.
// (Reading checks again on what it opens; this is for the early, clear word.)
bool IsRegularInput(const Options& options, const std::string& path) {
  const NamedEntry input(path);
  if (!input.target || input.LeadsTo(Kind::File)) return true;
  // A pipe's text (a process substitution among them) can still be sealed,
  // through standard input, where waiting for it is what was asked for.
  const bool pipe = input.target->type == S_IFIFO && options.command == Command::Seal;
  Complain(path + " is " + containers::KindOfEntry(input.target->type) +
           ", not a regular file; nothing was read" +
           (pipe ? " (seal a pipe's text from standard input: seal -o OUT - < PIPE)" : ""));
  return false;
}

// The name of an encrypted file: a document or file container (.sec, in any
// case), or a hidden name.
bool HasContainerName(const std::string& path) {
  return containers::IsEncryptedKind(containers::KindOfName(path));
}

// A container is no text to seal (its ciphertext would be sealed over it).
bool IsContainerInput(const Options& options) {
  if (FromStandardInput(options)) return false;
  const std::string& path = options.files[0];
  if (!HasContainerName(path)) return false;
  Complain(path + " is an encrypted file, not text; use 'open' to read a document");
  return true;
}

// Only text becomes a document, and only text that opens again as it went
// in: bytes that are not text (decoding would change them) are refused, and
// so is text holding a character that no document holds (opening it would
// take it for a wrong password's noise), and an empty text (nothing in it
// could show the password right).
std::optional<std::string> SealInput(const Options& options) {
  const bool fromInput = FromStandardInput(options);
  const std::string source = fromInput ? "standard input" : options.files[0];
  std::optional<std::vector<std::uint8_t>> read =
      fromInput ? ReadStandardInput() : containers::ReadWholeFile(options.files[0]);
  if (!read) return std::nullopt;
  std::vector<std::uint8_t>& bytes = *read;
  const bool text = containers::IsLosslessText(bytes);
  std::optional<std::string> decoded;
  if (text) decoded = containers::NormaliseLineBreaks(containers::DecodeTextBytes(bytes));
  platform::secure_zero(bytes);
  if (!text) {
    Complain(source + " is not UTF-8 text; nothing was sealed");
    return std::nullopt;
  }
  if (decoded->empty()) {
    Complain(source + " holds no text; nothing was sealed");
    return std::nullopt;
  }
  if (const auto foreign = containers::FirstForeignCharacter(*decoded)) {
    platform::secure_zero(*decoded);
    Complain(source + " holds " + containers::Describe(*foreign) +
             ", which a document cannot hold: opening it would take the text for a wrong " +
             "password's noise; nothing was sealed");
    return std::nullopt;
  }
  return decoded;
}

// Both names lead to one file: the same path however spelt, or the same
// device and inode (a hard link, a symbolic link).
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path first = fs::absolute(a, error).lexically_normal();
  const fs::path second = fs::absolute(b, error).lexically_normal();
  if (!error && first == second) return true;
  const auto one = platform::IdentityOf(a), other = platform::IdentityOf(b);
  return one && other && one->device == other->device && one->inode == other->inode;
}

// Whether the output `target` leaves the command's own inputs alone: the
// file read (sealing a file over itself, or replacing a document by its own
// text, would leave the text unencrypted and the only copy gone) and the
// password file (replacing it locks the user out). Says why not.
bool OutputSpares(const Options& options, const std::string& target, const std::string& input,
                  const std::string& whyInput) {
  if (!input.empty() && SameFile(input, target)) {
    Complain(target + whyInput);
    return false;
  }
  const auto password = PasswordFilePath({options.passwordFile, options.passwordFd});
  if (password && SameFile(*password, target)) {
    Complain(target + " is the password file in use; write to another file");
    return false;
  }
  return true;
}

// Refuses to replace an existing OUT unless told so, and never replaces what
// is not a regular file (a device, a named pipe, a symbolic link, a folder),
// --yes or not: a link would be replaced rather than written through, and a
// device node by a file holding the plaintext.
bool MayWrite(const Options& options, const std::string& target, const NamedEntry& out) {
  if (out.entry && !out.Is(Kind::File)) {
    Complain(target + " is " + containers::KindOfEntry(out.entry->type) +
             ", not a regular file; it is never replaced (write to standard output, or to a " +
             "regular file)");
    return false;
  }
  if (!out.entry || options.yes) return true;
  Complain(target + " exists already; replace it with --yes");
  return false;
}

// Plain text never takes the place of an encrypted file, --yes or not: with
// its operands swapped, `open -o diary.sec export.txt` would replace the only
// copy of the diary with the export. An encrypted file is known by its name,
// or by its bytes (random throughout, as every container's are, whatever it
// is called); one that cannot be read to tell is left alone as well.
bool SparesContainer(const std::string& target, const NamedEntry& out) {
  if (!out.Is(Kind::File)) return true;
  std::string why;
  if (HasContainerName(target)) {
    why = " has the name of an encrypted file";
  } else {
    // Read through the folder it was seen in, not by its path again.
    if (!containers::HasContainerLook(*out.folder, out.name, platform::SystemFileOpener())) {
      return true;
    }
    why = " looks like an encrypted file (its bytes are random throughout, or it cannot be read)";
  }
  Complain(target + why + "; open never replaces an encrypted file with plain text, even with " +
           "--yes: write the text to another file");
  return false;
}

int Seal(const CommandRow&, const Options& options, Session& session, CliHost& host) {
  if (IsContainerInput(options)) return kSomeNotDone;
  const std::string input = FromStandardInput(options) ? "" : options.files[0];
  const std::string target = SealTarget(options);
  if (!OutputSpares(options, target, input,
                    " is the text file itself; seal it into another file")) {
    return kCommandFailed;
  }
  if (!IsNameOpenTakes(target)) return kCommandFailed;
  if (!MayWrite(options, target, NamedEntry(target))) return kSomeNotDone;
  std::optional<std::string> read = SealInput(options);
  if (!read) return kSomeNotDone;
  const platform::WipedText text(std::move(*read));
  platform::secure_zero(*read);
  if (session.SaveDocument(target, text.value)) return kAllDone;
  host.Log("Error with encryption. File not saved");
  return kSomeNotDone;
}

bool WritesToStandardOutput(const Options& options) {
  return !options.output || *options.output == "-";
}

// Writes the text to `target` the way every output is written: under a
// temporary name beside it, private (0600), renamed into place when complete
// and on the device; over an existing file only when `replace` says so, else
// under a free variant of the name. Returns the name it was published under.
std::string SaveText(CliHost& host, const std::string& target, const std::string& text,
                     bool replace) {
  containers::RemoveLeftoversBeside(host, target, platform::SystemFileOpener());
  containers::OutputFile out(platform::SystemFileOpener(), target);
  out.File().Write(text.data(), text.size());
  const auto attributes = platform::FreshAttributes(0600);
  if (!replace) return out.Publish(attributes);
  out.PublishOver(attributes);
  return target;
}

// Writes all of `text` to standard output and closes it, straight through
// the descriptor (no stdio buffer keeps a copy of the plaintext). Any
// failure, the last one at close included (a full disk, /dev/full, a closed
// descriptor), raises: the reader got less than the whole text.
void WriteStandardOutput(const std::string& text) {
  const auto fail = [](int e) {
    return platform::EFileError(std::string("Cannot write the text to standard output. ") +
                                std::strerror(e) + "; what was written is incomplete");
  };
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor set non-blocking by whoever shares it: wait until it
      // takes more.
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (n < 0) throw fail(errno);
    done += static_cast<std::size_t>(n);
  }
  // Network and some fuse file systems report a failed write only here.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) throw fail(errno);
}

// Puts the opened text where it was asked for. Returns the exit status.
int Deliver(const Options& options, const std::string& document,
            const containers::OpenedDocument& opened, CliHost& host) {
  const std::string& text = opened.text;
  const bool clean = opened.clean;
  const int status = clean ? kAllDone : kSomeNotDone;
  const bool replacing =
      !WritesToStandardOutput(options) && NamedEntry(*options.output).entry.has_value();
  // What did not decode cleanly is most likely a wrong password's noise: it
  // never takes the place of a file, whatever --yes says.
  if (!clean && replacing) {
    Complain(document + " did not decode as clean text (the password is probably wrong); " +
             *options.output + " was left as it is");
    return status;
  }
  // Clean text too short to prove the password right may be a wrong
  // password's noise all the same: it goes beside the file, not over it.
  if (replacing && !opened.proven) {
    const std::string saved = SaveText(host, *options.output, text, false);
    host.Log("Text saved as " + saved);
    Complain(document + " is too short for its text to prove the password right (a wrong " +
             "password gives clean-looking text below " +
             std::to_string(containers::kDocumentCleanMinimum / 2) + " characters with a " +
             "chance above 1 in 2^32), so it did not replace " + *options.output + ", which " +
             "was left as it is; the text was saved as " + saved + " beside it");
    return kSomeKeptUnverified;
  }
  if (!WritesToStandardOutput(options)) {
    host.Log("Text saved as " + SaveText(host, *options.output, text, options.yes));
    return status;
  }
  // What a wrong password gives is binary noise, which a terminal would take
  // for control sequences.
  if (!clean && ::isatty(STDOUT_FILENO)) {
    Complain(document + " did not decode as clean text; it is not shown on a terminal (save " +
             "it with -o FILE)");
    return status;
  }
  WriteStandardOutput(text);
  return status;
}

int Open(const CommandRow&, const Options& options, Session& session, CliHost& host) {
  const std::string& path = options.files[0];
  if (const NamedEntry input(path); !IsNamedFile(input)) {
    Complain(input.LeadsTo(Kind::Folder) ? path + " is a folder" : "cannot find " + path);
    return kSomeNotDone;
  }
  if (!WritesToStandardOutput(options)) {
    if (!OutputSpares(options, *options.output, path,
                      " is the document itself; its text goes to another file")) {
      return kCommandFailed;
    }
    const NamedEntry out(*options.output);
    if (!SparesContainer(*options.output, out)) return kCommandFailed;
    if (!MayWrite(options, *options.output, out)) return kSomeNotDone;
  }
  const std::optional<containers::OpenedDocument> opened = session.OpenDocument(path);
  if (!opened) {
    const bool document = containers::IsDocumentName(path);
    Complain(document ? path + " holds no text" : path + " is not an encrypted text document");
    return kSomeNotDone;
  }
  return Deliver(options, path, *opened, host);
}

// The file a command that is no batch reads, when it names one.
std::optional<std::string> NamedInput(const CommandRow& row, const Options& options) {
  if (row.batch || FromStandardInput(options)) return std::nullopt;
  return options.files[0];
}

bool NeedsPassword(const CommandRow& row, const Options& options) {
  switch (row.password) {
    case PasswordUse::None:
      return false;
    case PasswordUse::Always:
      return true;
    case PasswordUse::ForDocuments:
      return !containers::IsTextFileName(options.files[0]);
  }
  return true;
}

std::string SomeFiles(const Options& options) {
  return options.files.empty() ? "no files given" : "";
}

std::string OneTextFile(const Options& options) {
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

std::string OneDocument(const Options& options) {
  return options.files.size() != 1 ? "open takes one document" : "";
}

constexpr unsigned kRecursive = OptionBit(OptionId::Recursive);

}  // namespace

const std::vector<CommandRow>& CommandTable() {
  using containers::BatchKind;
  static const std::vector<CommandRow> table = {
      {Command::Encrypt, "encrypt", "[-r] FILE...", "encrypt each file into a container beside it",
       PasswordUse::Always, true, nullptr, BatchKind::Encrypt, kRecursive, SomeFiles, Encrypt},
      {Command::Decrypt, "decrypt", "[-r] FILE...", "turn each container back into its file",
       PasswordUse::Always, false, nullptr, BatchKind::Decrypt,
       kRecursive | OptionBit(OptionId::KeepRandomOutput), SomeFiles, Decrypt},
      {Command::Verify, "verify", "[-r] CONTAINER...",
       "tell whether the password opens each container,\n"
       "writing nothing",
       PasswordUse::Always, false, nullptr, BatchKind::Verify, kRecursive, SomeFiles, Verify},
      {Command::Shred, "shred", "[-r] FILE...",
       "overwrite and delete each file (asks first,\n"
       "unless --yes)",
       PasswordUse::None, false, &kShredConfirmation, BatchKind::Delete, kRecursive, SomeFiles,
       Shred},
      {Command::Seal, "seal", "[-o OUT] [TEXTFILE|-]",
       "save a text file (or standard input, also\n"
       "written -) as an encrypted text document; OUT\n"
       "defaults to TEXTFILE's name with .sec (other\n"
       "dots in it become dashes)",
       PasswordUse::Always, true, nullptr, std::nullopt, OptionBit(OptionId::Output), OneTextFile,
       Seal},
      {Command::Open, "open", "[-o OUT|-] DOCUMENT",
       "print a document's text to standard output\n"
       "(also -o -), or save it as the file OUT",
       PasswordUse::ForDocuments, false, nullptr, std::nullopt, OptionBit(OptionId::Output),
       OneDocument, Open},
  };
  return table;
}

const CommandRow* RowOf(Command command) {
  for (const auto& row : CommandTable()) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

int Run(const Options& options) {
  if (options.command == Command::Help) {
    std::fputs(Usage().c_str(), stdout);
    return kAllDone;
  }
  if (options.command == Command::Version) {
    std::printf("quillbox-cli %s (Quillbox L V%s)\n", platform::kVersion, platform::kVersion);
    return kAllDone;
  }
  const CommandRow& row = *RowOf(options.command);
  if (const auto input = NamedInput(row, options); input && !IsRegularInput(options, *input)) {
    return kSomeNotDone;
  }
  std::string password;
  if (NeedsPassword(row, options)) {
    const bool twice = row.typedTwice;
    std::string error;
    auto obtained = ObtainPassword({options.passwordFile, options.passwordFd}, twice, error);
    if (!obtained) {
      // Stopped at the prompt: the echo is back, and there is nothing to say.
      if (EndingSignal()) return ExitStatus(kCommandFailed);
      Complain(error);
      return kCommandFailed;
    }
    password = std::move(*obtained);
    if (IsBlankPassword(password)) {
      std::fputs("Please enter a password\n", stderr);
      return kCommandFailed;
    }
    if (twice) WarnIfWeak(password, {options.passwordFile, options.passwordFd});
  }
  CliHost host(std::move(password), options.hideNames, options.logFormat);
  // Stopped before any work began: nothing is started.
  if (EndingSignal()) return ExitStatus(kCommandFailed);
  try {
    Session session(host);
    return ExitStatus(row.run(row, options, session, host));
  } catch (const std::exception& e) {
    Complain(e.what());
    return ExitStatus(kCommandFailed);
  }
}

}  // namespace quillbox::cli
