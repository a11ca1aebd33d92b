// The batch commands on files (encrypt, decrypt, secure delete) and the
// "Encrypt File Names" option.
#include <QAction>
#include <QMetaObject>
#include <QProgressBar>

#include "app/main_form.h"
#include "platform/file_name.h"

namespace quillbox::app {
namespace {

constexpr const char* kEncryptFilter = "All Files (*.*)|*.*";
constexpr const char* kDecryptFilter = "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*";
constexpr const char* kSecureDeleteFilter = "All Files (*.*)";

}  // namespace

void TMainForm::RunBatch(const std::vector<std::string>& files,
                         const std::function<void(const std::string&)>& step) {
  // Ends the run on every way out, an error included, before the error is
  // reported.
  struct RunEnd {
    TMainForm& form;
    ~RunEnd() {
      form.ProgressBar1->hide();
      form.SetCommandsEnabled(true);
      form.busy_ = false;
      if (form.closeRequested_) {
        QMetaObject::invokeMethod(
            &form, [f = &form] { f->close(); }, Qt::QueuedConnection);
      }
    }
  };
  busy_ = true;
  SetCommandsEnabled(false);
  ProgressBar1->show();
  const RunEnd end{*this};
  const auto last = static_cast<std::int64_t>(files.size()) - 1;
  for (std::size_t i = 0; i < files.size() && !closeRequested_; ++i) {
    step(files[i]);
    ShowProgress(static_cast<std::int64_t>(i), last);
  }
}

void TMainForm::btnEncryptClick() {
  if (PasswordMissing()) return;
  OpenDialog1->Filter = kEncryptFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  if (!PasswordConfirmed()) return;
  RunBatch(OpenDialog1->Files, [this](const std::string& file) { session_->EncryptFile(file); });
}

void TMainForm::MenuEncryptFileClick() {
  btnEncryptClick();
}

void TMainForm::btnDecryptFilesClick() {
  if (PasswordMissing()) return;
  ProgressBar1->show();
  OpenDialog1->Filter = kDecryptFilter;
  OpenDialog1->FilterIndex = EncryptFileNames() ? 2 : 1;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  RunBatch(OpenDialog1->Files, [this](const std::string& file) { session_->DecryptFile(file); });
}

void TMainForm::btnDecryptClick() {
  btnDecryptFilesClick();
}

void TMainForm::MenuDecryptFileClick() {
  btnDecryptClick();
}

void TMainForm::btnSecureDeleteClick() {
  ProgressBar1->show();
  OpenDialog1->Filter = kSecureDeleteFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  const std::vector<std::string> files = OpenDialog1->Files;
  std::string question =
      "Do you realy want to delete " + platform::FileNameOf(OpenDialog1->FileName);
  if (files.size() > 1) question += " plus " + std::to_string(files.size() - 1) + " other files";
  if (!AskYesNo(question)) {
    Log("secure delete canceled");
    return;
  }
  int count = 0;
  const auto logCount = [&] { Log(std::to_string(count) + " files deleted"); };
  try {
    RunBatch(files, [&](const std::string& file) {
      session_->SecureDeleteFile(file);
      ++count;
    });
  } catch (...) {
    logCount();
    throw;
  }
  logCount();
}

void TMainForm::mnuEncryptFileNamesClick() {
  if (!mnuEncryptFileNames->isChecked()) return;
  Log("Note: File names will have no indication of their contents, including whether they are "
      "encrypted or not.");
  LogWithSeparator("Take care not to encrypt files more than once.");
}

bool TMainForm::AskYesNo(const std::string& text) {
  return dialogs_->AskYesNo(text, text);
}

}  // namespace quillbox::app
