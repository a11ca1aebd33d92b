// What a drop of files from a file manager does: on the Encrypt / Decrypt
// tab a batch, on the editor an Open.
#include <QLineEdit>
#include <QTabWidget>

#include "app/main_form.h"
#include "containers/file_batch.h"
#include "containers/file_names.h"
#include "platform/file_name.h"

namespace quillbox::app {
namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// A drop is easily made by mistake and an encryption removes the plain
// files, so even the obvious case asks, with Cancel as the default; when the
// files are of both kinds the user picks the command.
void TMainForm::FilesDropped(const std::vector<std::string>& paths) {
  AskAboutItems(paths, "dropped");
}

// From a file manager's context menu, at start: the same question as a drop.
void TMainForm::FilesChosen(const std::vector<std::string>& paths) {
  AskAboutItems(paths, "chosen");
}

void TMainForm::AskAboutItems(const std::vector<std::string>& paths, const std::string& how) {
  if (paths.empty() || state_.locked) return;
  if (state_.Busy()) {
    Log("A batch is running: drop the files again when it has finished");
    return;
  }
  PageControl1->setCurrentWidget(TabSheetEncrypt);
  const containers::ContainerCount count = containers::CountContainers(paths, EncryptFileNames());
  const std::string encrypted = Count(count.encrypted, "encrypted file", "encrypted files");
  const std::string plain = Count(count.plain, "file", "files");
  const std::string dropped = Count(paths.size(), "item", "items") + " " + how;
  bool encrypt = true;
  if (count.encrypted == 0 && count.plain == 0) {
    Log("Nothing to encrypt or decrypt: the " + dropped + " hold no files");
    return;
  } else if (count.encrypted == 0) {
    if (!dialogs_->Choose("Encrypt " + plain + " (the " + dropped + ")?", {"&Encrypt"})) {
      return;
    }
  } else if (count.plain == 0) {
    if (!dialogs_->Choose("Decrypt " + encrypted + " (the " + dropped + ")?",
                          {"&Decrypt"})) {
      return;
    }
    encrypt = false;
  } else {
    const auto choice = dialogs_->Choose("The " + dropped + " hold " + encrypted + " and " +
                                             plain + " not encrypted. Encrypt the " + plain +
                                             ", or decrypt the " + encrypted + "?",
                                         {"&Encrypt", "&Decrypt"});
    if (!choice) return;
    encrypt = *choice == 0;
  }
  const auto run = [this, paths, encrypt] {
    if (!encrypt) {
      DecryptPaths(paths);
    } else if (PasswordConfirmed()) {
      EncryptPaths(paths);
    }
  };
  // Dropped before a password was typed, the files wait for it.
  if (PasswordBlank()) {
    WaitForPassword(std::string(encrypt ? "encrypt " : "decrypt ") + "the " + dropped,
                    "Drop", run);
    return;
  }
  run();
}

// As Open does: the changed document is asked about first. A document whose
// password is not typed yet waits for it, as one given at start-up does.
void TMainForm::FileDroppedOnEditor(const std::vector<std::string>& paths) {
  if (paths.empty() || state_.locked) return;
  if (state_.Busy()) {
    Log("A batch is running: drop the file again when it has finished");
    return;
  }
  if (paths.size() > 1) {
    Log("Drop one file on the editor to open it; " + std::to_string(paths.size()) +
        " were dropped");
    return;
  }
  const std::string& path = paths.front();
  if (!containers::IsTextFileName(path) && !containers::IsDocumentName(path)) {
    OpenIntoEditor(path);  // says why it cannot
    return;
  }
  AskSaveChanges();
  OpenIntoEditor(path);
}

}  // namespace quillbox::app
