// The batch commands on files and folders (encrypt, decrypt, secure
// delete), their Cancel, and the "Encrypt File Names" option.
#include <QAction>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/find_bar.h"
#include "app/main_form.h"
#include "containers/file_batch.h"
#include "platform/file_name.h"

namespace quillbox::app {
namespace {

constexpr const char* kEncryptFilter = "All Files (*.*)|*.*";
constexpr const char* kDecryptFilter = "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*";
constexpr const char* kSecureDeleteFilter = "All Files (*.*)";

using containers::BatchKind;
using containers::FileBatch;

}  // namespace

// Runs one batch from start to finish: `step` handles one file, and `files` belongs to the caller,
// which keeps it alive until this returns. The three commands (encrypt, decrypt, delete) differ
// only in the batch, the verb and the step they pass.
void TMainForm::RunBatch(FileBatch& files, const std::string& verb,
                         const FileBatch::Operation& step) {
  // Ends the run on every way out, an error included, before the summary and
  // before the error is reported.
  struct RunEnd {
    TMainForm& form;
    ~RunEnd() {
      form.batch_.reset();
      form.ProgressBar1->hide();
      form.ClearProgressBar();
      form.btnCancel->hide();
      form.actCancel->setEnabled(false);
      // The run has switched to the Encrypt tab, so isVisible() would be false here even with the
      // find bar open. isVisibleTo asks whether the bar would show if its own tab did, and Escape
      // closes it again in that case.
      form.actFindClose->setEnabled(form.FindBar->isVisibleTo(form.TabSheetEdit));
      form.EndBusy();
    }
  };
  // Declared outside the inner block, so it outlives `end`: the window is out of its busy state
  // before the summary is destroyed.
  containers::BatchSummary summary(verb);
  if (!currentFileName_.empty()) {
    files.LeaveAlone(currentFileName_, "it is the document open in the editor");
  }
  {
    // Made before the first change to the window, so an error in any later step, BeginBatch or
    // Sizes included, still undoes them all.
    const RunEnd end{*this};
    // From here btnCancelClick accepts a click, while replacing text and Go to Line are refused.
    busy_ = true;
    session_->BeginBatch();
    SetCommandsEnabled(false);
    batch_.emplace(files.Sizes());
    // Where the bar and Cancel are, whichever command started the run.
    PageControl1->setCurrentWidget(TabSheetEncrypt);
    ProgressBar1->show();
    btnCancel->setEnabled(true);
    btnCancel->show();
    // Escape is Cancel's alone while the run lasts, even with the find bar
    // open (two actions on one key would both stay silent).
    actFindClose->setEnabled(false);
    actCancel->setEnabled(true);
    // Uses batch_, so it may only be called between the emplace above and the reset in RunEnd.
    files.FileFinished = [this] {
      MoveProgressBar(static_cast<std::int64_t>(batch_->FinishFile()),
                      static_cast<std::int64_t>(batch_->Total()));
    };
    files.Run(
        summary,
        [&](const platform::Folder& folder, const std::string& name) {
          // A named local, so that it lasts until `step` has returned; an unnamed temporary would
          // be gone before the step began.
          const Subject subject(*this, folder.PathOf(name));
          return step(folder, name);
        },
        [this]() -> std::optional<std::string> {
          // An empty result lets the run go on; a text ends it and gives the reason.
          if (!closeRequested_ && !stopRequested_ && !cancelRequested_) return std::nullopt;
          return WhyStopped();
        });
  }
}

// Several requests can be pending at once, and the first in this order names the reason: a run
// that was canceled and then asked to close reports "Canceled". "Closing" is what remains, so call
// this only when one of the three flags is set.
std::string TMainForm::WhyStopped() const {
  if (cancelRequested_) return "Canceled";
  if (stopRequested_) return "Locked";
  return "Closing";
}

// Interrupts nothing itself: it sets the flag that RunBatch's stop check reads. A second click
// during the same run does nothing.
void TMainForm::btnCancelClick() {
  if (!busy_ || cancelRequested_) return;
  cancelRequested_ = true;
  btnCancel->setEnabled(false);
  Log("Stopping after the current file");
}

void TMainForm::EncryptPaths(const std::vector<std::string>& paths) {
  FileBatch files(paths, BatchKind::Encrypt, *this, true);
  RunBatch(files, "encrypted", [this](const platform::Folder& folder, const std::string& name) {
    return session_->EncryptFile(folder, name);
  });
}

void TMainForm::DecryptPaths(const std::vector<std::string>& paths) {
  FileBatch files(paths, BatchKind::Decrypt, *this, true);
  RunBatch(files, "decrypted", [this](const platform::Folder& folder, const std::string& name) {
    return session_->DecryptFile(folder, name);
  });
}

// `named` only words the question; what is deleted comes from `paths`. The count is of the paths
// chosen, so a folder counts as one however much it holds. The question comes before RunBatch, so
// a "no" leaves the window as it was.
void TMainForm::SecureDeletePaths(const std::vector<std::string>& paths, const std::string& named) {
  FileBatch files(paths, BatchKind::Delete, *this, true);
  if (!AskYesNo(containers::SecureDeleteBatchQuestion(named, paths.size(), files))) {
    Log("secure delete canceled");
    return;
  }
  RunBatch(files, "deleted", [this](const platform::Folder& folder, const std::string& name) {
    return session_->SecureDeleteFile(folder, name);
  });
}

void TMainForm::btnEncryptClick() {
  if (PasswordMissing()) return;
  OpenDialog1->Filter = kEncryptFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  // Asked after the files are chosen, so canceling the dialog costs no second typing. Encrypting
  // needs the confirmation because a mistyped password would leave files that the intended one
  // cannot open; the decrypt commands do without it.
  if (!PasswordConfirmed()) return;
  EncryptPaths(OpenDialog1->Files);
}

void TMainForm::MenuEncryptFileClick() {
  btnEncryptClick();
}

void TMainForm::btnDecryptFilesClick() {
  if (PasswordMissing()) return;
  ProgressBar1->show();
  OpenDialog1->Filter = kDecryptFilter;
  // Counts from 1: 1 shows *.sec files, 2 all files. Encrypted names do not show that a file is
  // encrypted, so the *.sec filter could hide the very files wanted.
  OpenDialog1->FilterIndex = EncryptFileNames() ? 2 : 1;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  DecryptPaths(OpenDialog1->Files);
}

void TMainForm::MenuDecryptFileClick() {
  btnDecryptFilesClick();
}

void TMainForm::btnSecureDeleteClick() {
  ProgressBar1->show();
  OpenDialog1->Filter = kSecureDeleteFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  SecureDeletePaths(OpenDialog1->Files, OpenDialog1->FileName);
}

void TMainForm::MenuEncryptFolderClick() {
  if (PasswordMissing()) return;
  const auto folder = dialogs_->ChooseFolder("Encrypt Folder");
  // The order matters: with no folder chosen, the password is not asked for again.
  if (!folder || !PasswordConfirmed()) return;
  EncryptPaths({*folder});
}

void TMainForm::MenuDecryptFolderClick() {
  if (PasswordMissing()) return;
  const auto folder = dialogs_->ChooseFolder("Decrypt Folder");
  if (!folder) return;
  DecryptPaths({*folder});
}

void TMainForm::MenuSecureDeleteFolderClick() {
  const auto folder = dialogs_->ChooseFolder("Secure Delete Folder");
  if (!folder) return;
  SecureDeletePaths({*folder}, *folder);
}

void TMainForm::mnuEncryptFileNamesClick() {
  // Only turning the option on needs the warning.
  if (!mnuEncryptFileNames->isChecked()) return;
  Log("Note: File names will have no indication of their contents, including whether they are "
      "encrypted or not.");
  LogWithSeparator("Take care not to encrypt files more than once.");
}

bool TMainForm::AskYesNo(const std::string& text) {
  return dialogs_->AskYesNo(text, text);
}

}  // namespace quillbox::app
