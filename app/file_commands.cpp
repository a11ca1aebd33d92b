// The batch commands on files (encrypt, decrypt, secure delete) and the
// "Encrypt File Names" option.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>

#include "app/main_form.h"
#include "containers/secure_deletion.h"
#include "platform/file_name.h"

namespace quillbox::app {
namespace {

constexpr const char* kEncryptFilter = "All Files (*.*)|*.*";
constexpr const char* kDecryptFilter = "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*";
constexpr const char* kSecureDeleteFilter = "All Files (*.*)";

std::vector<std::uint64_t> SizesOf(const std::vector<std::string>& files) {
  std::vector<std::uint64_t> sizes;
  sizes.reserve(files.size());
  for (const std::string& file : files) {
    const qint64 size = QFileInfo(QString::fromStdString(file)).size();
    sizes.push_back(size > 0 ? static_cast<std::uint64_t>(size) : 0);
  }
  return sizes;
}

}  // namespace

void TMainForm::RunBatch(const std::vector<std::string>& files, const std::string& verb,
                         const std::function<containers::Outcome(const std::string&)>& step,
                         const std::function<void()>& beforeSummary) {
  // Ends the run on every way out, an error included, before the summary and
  // before the error is reported.
  struct RunEnd {
    TMainForm& form;
    ~RunEnd() {
      form.batch_.reset();
      form.ProgressBar1->hide();
      form.ClearProgressBar();
      form.SetCommandsEnabled(!form.locked_);
      form.busy_ = false;
      form.stopRequested_ = false;
      // Locked meanwhile: the run needed the password until now.
      if (form.locked_) form.pwEdit->setText(QString());
      if (form.closeRequested_) {
        form.closeRequested_ = false;
        QMetaObject::invokeMethod(
            &form, [f = &form] { f->close(); }, Qt::QueuedConnection);
      }
    }
  };
  containers::BatchSummary summary(verb);
  const auto finish = [&] {
    if (beforeSummary) beforeSummary();
    Log(summary.Text());
  };
  try {
    const RunEnd end{*this};
    busy_ = true;
    session_->BeginBatch();
    SetCommandsEnabled(false);
    batch_.emplace(SizesOf(files));
    ProgressBar1->show();
    for (std::size_t i = 0; i < files.size() && !closeRequested_ && !stopRequested_; ++i) {
      const Subject subject(*this, files[i]);
      const containers::Outcome outcome = step(files[i]);
      summary.Add(outcome);
      MoveProgressBar(static_cast<std::int64_t>(batch_->FinishFile()),
                      static_cast<std::int64_t>(batch_->Total()));
    }
  } catch (...) {
    // The file the error came from did not get done.
    summary.Add(containers::Outcome::Failed);
    finish();
    throw;
  }
  finish();
}

void TMainForm::btnEncryptClick() {
  if (PasswordMissing()) return;
  OpenDialog1->Filter = kEncryptFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  if (!PasswordConfirmed()) return;
  RunBatch(OpenDialog1->Files, "encrypted",
           [this](const std::string& file) { return session_->EncryptFile(file); });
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
  RunBatch(OpenDialog1->Files, "decrypted",
           [this](const std::string& file) { return session_->DecryptFile(file); });
}

void TMainForm::MenuDecryptFileClick() {
  btnDecryptFilesClick();
}

void TMainForm::btnSecureDeleteClick() {
  ProgressBar1->show();
  OpenDialog1->Filter = kSecureDeleteFilter;
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  const std::vector<std::string> files = OpenDialog1->Files;
  if (!AskYesNo(containers::SecureDeleteQuestion(OpenDialog1->FileName, files.size()))) {
    Log("secure delete canceled");
    return;
  }
  // Every file the run finished, whatever became of it.
  int count = 0;
  RunBatch(
      files, "deleted",
      [&](const std::string& file) {
        const containers::Outcome outcome = session_->SecureDeleteFile(file);
        ++count;
        return outcome;
      },
      [&] { Log(std::to_string(count) + " files deleted"); });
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
