// What a drop of files from a file manager on the Encrypt / Decrypt tab does:
// a batch, after a question. (A drop on the editor opens; see the editor.)
#include "app/batch/batch_part.h"
#include "app/batch/batch_services.h"
#include "app/dialogs/dialogs.h"
#include "containers/batch/file_batch.h"
#include "containers/format/file_names.h"
#include "platform/file_name.h"

namespace quillbox::app {
// A drop is easily made by mistake and an encryption removes the plain
// files, so even the obvious case asks, with Cancel as the default.
void TBatchPart::FilesDropped(const std::vector<std::string>& paths) {
  AskAboutItems(paths, "dropped");
}

void TBatchPart::FilesChosen(const std::vector<std::string>& paths, bool encrypt) {
  AskAboutItems(paths, "chosen", encrypt);
}

void TBatchPart::AskAboutItems(const std::vector<std::string>& paths, const std::string& how,
                               std::optional<bool> verb) {
  if (paths.empty() || form_.State().locked) return;
  if (form_.State().Busy()) {
    form_.Log("A batch is running: drop the files again when it has finished");
    return;
  }
  form_.ShowPage(TabSheetEncrypt);
  // "the item dropped", "the 2 items dropped": a count of 1 says nothing.
  const std::string items =
      (paths.size() == 1 ? std::string("item") : Count(paths.size(), "item", "items")) + " " + how;
  const std::optional<bool> encrypt =
      verb ? AskVerbCommand(paths, items, *verb) : AskDropCommand(paths, items);
  if (!encrypt) return;
  const auto run = [this, paths, encrypt = *encrypt] {
    if (!encrypt) {
      DecryptPaths(paths);
    } else if (form_.PasswordConfirmed()) {
      EncryptPaths(paths);
    }
  };
  // Dropped before a password was typed, the files wait for it.
  if (form_.PasswordBlank()) {
    form_.WaitForPassword(std::string(*encrypt ? "encrypt " : "decrypt ") + "the " + items, "Drop",
                          run);
    return;
  }
  run();
}

// Encrypt when none of the files is encrypted, decrypt when all are, and
// when the files are of both kinds the user picks the command.
std::optional<bool> TBatchPart::AskDropCommand(const std::vector<std::string>& paths,
                                               const std::string& items) {
  const containers::ContainerCount count =
      containers::CountContainers(paths, form_.EncryptFileNames());
  const std::string encrypted = Count(count.encrypted, "encrypted file", "encrypted files");
  const std::string plain = Count(count.plain, "file", "files");
  Dialogs& dialogs = form_.dialogs();
  if (count.encrypted == 0 && count.plain == 0) {
    form_.Log("Nothing to encrypt or decrypt: the " + items +
              (paths.size() == 1 ? " holds" : " hold") + " no files");
    return std::nullopt;
  }
  if (count.encrypted == 0) {
    if (!dialogs.Choose("Encrypt " + plain + " (the " + items + ")?", {"&Encrypt"})) {
      return std::nullopt;
    }
    return true;
  }
  if (count.plain == 0) {
    if (!dialogs.Choose("Decrypt " + encrypted + " (the " + items + ")?", {"&Decrypt"})) {
      return std::nullopt;
    }
    return false;
  }
  const auto choice = dialogs.Choose(
      "The " + items + (paths.size() == 1 ? " holds " : " hold ") + encrypted + " and " + plain +
          " not encrypted. Encrypt the " + plain + ", or decrypt the " + encrypted + "?",
      {"&Encrypt", "&Decrypt"});
  if (!choice) return std::nullopt;
  return *choice == 0;
}

// The command the items came with, kept whatever they hold: the files it is
// not for are counted in the question and left alone by the batch, which
// says so for each (a folder's, in one line).
std::optional<bool> TBatchPart::AskVerbCommand(const std::vector<std::string>& paths,
                                               const std::string& items, bool encrypt) {
  const containers::ContainerCount count =
      containers::CountContainers(paths, form_.EncryptFileNames());
  const std::size_t taken = encrypt ? count.plain : count.encrypted;
  const std::size_t left = encrypt ? count.encrypted : count.plain;
  if (taken == 0) {
    const char* what = left == 0 ? "no files"
                       : encrypt ? "only encrypted files, left as they are"
                                 : "no encrypted files; the others are left as they are";
    form_.Log(std::string("Nothing to ") + (encrypt ? "encrypt" : "decrypt") + ": the " + items +
              (paths.size() == 1 ? " holds " : " hold ") + what);
    return std::nullopt;
  }
  std::string question =
      std::string(encrypt ? "Encrypt " : "Decrypt ") +
      Count(taken, encrypt ? "file" : "encrypted file", encrypt ? "files" : "encrypted files") +
      " (the " + items + ")?";
  if (left > 0) {
    question += ' ';
    question += encrypt ? Count(left, "encrypted file", "encrypted files")
                        : Count(left, "file", "files") + " not encrypted";
    question += left == 1 ? " is left as it is." : " are left as they are.";
  }
  if (!form_.dialogs().Choose(question, {encrypt ? "&Encrypt" : "&Decrypt"})) return std::nullopt;
  return encrypt;
}

}  // namespace quillbox::app
