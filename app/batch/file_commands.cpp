// The batch commands on files and folders (encrypt, decrypt, secure
// delete), their Cancel, and the "Encrypt File Names" option.
#include <QAction>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/dialogs/dialogs.h"
#include "app/editor/find_bar.h"
#include "app/main_form.h"
#include "containers/file_batch.h"
#include "containers/file_decryption.h"
#include "containers/folder_walk.h"
#include "containers/outcome.h"
#include "platform/file_name.h"

namespace quillbox::app {
namespace {

constexpr const char* kEncryptFilter = "All Files (*.*)|*.*";
constexpr const char* kDecryptFilter = "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*";
constexpr const char* kSecureDeleteFilter = "All Files (*.*)";

using containers::BatchKind;
using containers::FileBatch;

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What a decryption leaves the user to decide or to know: the containers
// whose outputs looked like random data (and were not written), and how many
// outputs were written but kept unverified.
struct DecryptionEnd {
  std::vector<std::string> randomLooking;
  std::size_t keptUnverified = 0;
  // Canceled, locked or closing meanwhile: nothing more is asked.
  bool stopped = false;

  containers::Outcome Count(const std::string& path, containers::Outcome outcome) {
    if (outcome == containers::Outcome::LikelyWrongPassword) randomLooking.push_back(path);
    if (outcome == containers::Outcome::KeptUnverified) ++keptUnverified;
    return outcome;
  }
};

// The one question at the end of a decryption whose outputs looked like
// random data; No (the default) leaves them unwritten.
bool AskToKeepRandomLooking(Dialogs& dialogs, std::size_t count) {
  const bool one = count == 1;
  return dialogs.AskYesNo(
      "Decrypt Files",
      Count(count, "file", "files") + " looked like random data, as a wrong password gives, and " +
          (one ? "was" : "were") + " not written; " +
          (one ? "its container was" : "their containers were") +
          " kept.\n\nCompressed or encrypted files look like this too. If you are sure of "
          "the password, they can be written all the same, their containers kept beside "
          "them.\n\nDecrypt " +
          (one ? "it" : "them") + " anyway?");
}

// The box at the end of a decryption that kept outputs unverified: the
// status line alone is easily missed.
void TellKeptUnverified(Dialogs& dialogs, std::size_t count) {
  const bool one = count == 1;
  dialogs.Message(Count(count, "decrypted file", "decrypted files") + " could not be verified:" +
                  " nothing in " + (one ? "it" : "them") + " proves the password right. " +
                  (one ? "Its container was" : "Their containers were") + " kept beside " +
                  (one ? "it" : "them") + "; the Log tab says which.");
}

}  // namespace

void TMainForm::RunBatch(FileBatch& files, const std::string& verb,
                         const FileBatch::Operation& step) {
  // Ends the run on every way out, an error included, before the summary and
  // before the error is reported.
  struct RunEnd {
    TMainForm& form;
    ~RunEnd() {
      form.batch_.reset();
      form.ClearProgressBar();
      form.EndActivity();
    }
  };
  containers::BatchSummary summary(verb);
  // Encrypting or decrypting the file the editor has open would change it
  // under the editor; a deletion names it in its question and is confirmed.
  if (!currentFileName_.empty() && files.Kind() != BatchKind::Delete) {
    files.LeaveAlone(currentFileName_, "it is the document open in the editor");
  }
  {
    const RunEnd end{*this};
    session_->BeginBatch();
    batch_.emplace(files.Sizes());
    // Escape is Cancel's alone while the run lasts, even with the find bar
    // open (two actions on one key would both stay silent): the state says
    // so for both.
    BeginActivity(Activity::Batch);
    // Where the bar and Cancel are, whichever command started the run.
    PageControl1->setCurrentWidget(TabSheetEncrypt);
    files.FileFinished = [this] {
      MoveProgressBar(static_cast<std::int64_t>(batch_->FinishFile()),
                      static_cast<std::int64_t>(batch_->Total()));
    };
    files.Run(
        summary,
        [&](const platform::Folder& folder, const std::string& name) {
          const Subject subject(*this, folder.PathOf(name));
          return step(folder, name);
        },
        [this]() -> std::optional<std::string> {
          if (state_.stop == StopReason::None) return std::nullopt;
          return WhyStopped();
        });
  }
}

std::string TMainForm::WhyStopped() const {
  switch (state_.stop) {
    case StopReason::Canceled:
      return "Canceled";
    case StopReason::Locked:
      return "Locked";
    case StopReason::Closing:
    case StopReason::None:
      break;
  }
  return "Closing";
}

void TMainForm::btnCancelClick() {
  if (!Available(When::Running, state_)) return;
  state_.RequestStop(StopReason::Canceled);
  ApplyState();
  Log("Stopping after the current file");
}

void TMainForm::EncryptPaths(const std::vector<std::string>& paths) {
  FileBatch files(paths, BatchKind::Encrypt, *this, true);
  EncryptBatch(files);
}

void TMainForm::EncryptBatch(FileBatch& files) {
  RunBatch(files, "encrypted", [this](const platform::Folder& folder, const std::string& name) {
    return session_->EncryptFile(folder, name);
  });
}

void TMainForm::DecryptPaths(const std::vector<std::string>& paths) {
  FileBatch files(paths, BatchKind::Decrypt, *this, true);
  DecryptBatch(files);
}

void TMainForm::DecryptBatch(FileBatch& files) {
  DecryptionEnd end;
  RunBatch(files, "decrypted", [&](const platform::Folder& folder, const std::string& name) {
    const auto outcome = end.Count(folder.PathOf(name), session_->DecryptFile(folder, name));
    end.stopped = end.stopped || state_.stop != StopReason::None;
    return outcome;
  });
  if (end.stopped || state_.locked) return;
  if (!end.randomLooking.empty() && AskToKeepRandomLooking(*dialogs_, end.randomLooking.size())) {
    FileBatch again(end.randomLooking, BatchKind::Decrypt, *this, false);
    end.randomLooking.clear();
    RunBatch(again, "decrypted", [&](const platform::Folder& folder, const std::string& name) {
      return end.Count(folder.PathOf(name),
                       session_->DecryptFile(folder, name, containers::RandomLooking::Keep));
    });
  }
  if (end.keptUnverified > 0) TellKeptUnverified(*dialogs_, end.keptUnverified);
}

// A folder command reaches every file below the folder, and a chooser
// confirmed with Enter may name a folder the user did not mean (the one it
// opened in): the question names the folder and what the command will touch,
// with Cancel as the default.
bool TMainForm::AskFolderCommand(const std::string& folder, const FileBatch& files) {
  const containers::FolderPlan plan = containers::FolderPlan::Make(folder);
  std::size_t subfolders = 0;
  for (const containers::FolderEntry& entry : plan.Entries()) {
    if (entry.kind == containers::FolderEntry::Kind::Folder &&
        entry.folder != containers::FolderEntry::kNoFolder) {
      ++subfolders;
    }
  }
  const bool encrypt = files.Kind() == BatchKind::Encrypt;
  const std::string what = Count(files.FileCount(), encrypt ? "file" : "encrypted file",
                                 encrypt ? "files" : "encrypted files");
  const std::string question =
      std::string(encrypt ? "Encrypt" : "Decrypt") + " the folder " + folder + "?\n\n" + what +
      " in it and its " + Count(subfolders, "subfolder", "subfolders") + " will be " +
      (encrypt ? "encrypted, each replacing its plain file." : "decrypted.");
  if (dialogs_->Choose(question, {encrypt ? "&Encrypt" : "&Decrypt"})) return true;
  Log(std::string(encrypt ? "Encrypt" : "Decrypt") + " Folder canceled");
  return false;
}

void TMainForm::SecureDeletePaths(const std::vector<std::string>& paths, const std::string& named) {
  FileBatch files(paths, BatchKind::Delete, *this, true);
  if (!dialogs_->AskYesNo("Secure Delete", SecureDeleteQuestion(paths, named, files))) {
    Log("secure delete canceled");
    return;
  }
  SecureDeleteBatch(files);
}

void TMainForm::SecureDeleteBatch(FileBatch& files) {
  RunBatch(files, "deleted", [this](const platform::Folder& folder, const std::string& name) {
    return session_->SecureDeleteFile(folder, name);
  });
}

void TMainForm::btnEncryptClick() {
  if (PasswordMissing()) return;
  OpenDialog1->Title = "Encrypt Files";
  OpenDialog1->Filter = kEncryptFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  if (!PasswordConfirmed()) return;
  EncryptPaths(OpenDialog1->Files);
}

void TMainForm::MenuEncryptFileClick() {
  btnEncryptClick();
}

void TMainForm::btnDecryptFilesClick() {
  if (PasswordMissing()) return;
  OpenDialog1->Title = "Decrypt Files";
  OpenDialog1->Filter = kDecryptFilter;
  OpenDialog1->FilterIndex = EncryptFileNames() ? 2 : 1;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  DecryptPaths(OpenDialog1->Files);
}

void TMainForm::MenuDecryptFileClick() {
  btnDecryptFilesClick();
}

void TMainForm::btnSecureDeleteClick() {
  OpenDialog1->Title = "Secure Delete";
  OpenDialog1->Filter = kSecureDeleteFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  SecureDeletePaths(OpenDialog1->Files, OpenDialog1->FileName);
}

void TMainForm::MenuEncryptFolderClick() {
  if (PasswordMissing()) return;
  const auto folder = dialogs_->ChooseFolder("Encrypt Folder");
  if (!folder) return;
  FileBatch files({*folder}, BatchKind::Encrypt, *this, true);
  if (!AskFolderCommand(*folder, files) || !PasswordConfirmed()) return;
  EncryptBatch(files);
}

void TMainForm::MenuDecryptFolderClick() {
  if (PasswordMissing()) return;
  const auto folder = dialogs_->ChooseFolder("Decrypt Folder");
  if (!folder) return;
  FileBatch files({*folder}, BatchKind::Decrypt, *this, true);
  if (!AskFolderCommand(*folder, files)) return;
  DecryptBatch(files);
}

void TMainForm::MenuSecureDeleteFolderClick() {
  const auto folder = dialogs_->ChooseFolder("Secure Delete Folder");
  if (!folder) return;
  SecureDeletePaths({*folder}, *folder);
}

void TMainForm::mnuEncryptFileNamesClick() {
  if (!mnuEncryptFileNames->isChecked()) return;
  Log("Note: File names will have no indication of their contents, including whether they are "
      "encrypted or not.");
  LogWithSeparator("Take care not to encrypt files more than once.");
}

// What goes, where, and whether the document open in the editor goes with
// it; the box's title is short, the question whole.
std::string TMainForm::SecureDeleteQuestion(const std::vector<std::string>& paths,
                                            const std::string& named,
                                            const FileBatch& files) const {
  std::string first = named;
  while (first.size() > 1 && first.back() == '/') first.pop_back();
  const std::size_t others = paths.size() - 1;
  std::string question;
  if (files.HasFolders()) {
    question = "Securely delete " +
               (others == 0 ? "the folder " + first
                            : first + " and " + Count(others, "other item", "other items")) +
               "?\n\n" + Count(files.FileCount(), "file", "files") +
               " will be overwritten and deleted for good, and the folders left empty removed.";
  } else {
    question = "Securely delete " + platform::FileNameOf(first) +
               (others == 0 ? "" : " and " + Count(others, "other file", "other files")) +
               "?\n\nIn " + platform::FolderPart(first) + ". " +
               (others == 0 ? "It is" : "They are") + " overwritten and deleted for good.";
  }
  for (const std::string& path : paths) {
    std::string root = path;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (currentFileName_ == root || currentFileName_.rfind(root + "/", 0) == 0) {
      question += "\n\nThe document open in the editor, " + platform::FileNameOf(currentFileName_) +
                  ", is among them.";
      break;
    }
  }
  return question;
}

bool TMainForm::AskYesNo(const std::string& text) {
  return dialogs_->AskYesNo(text, text);
}

}  // namespace quillbox::app
