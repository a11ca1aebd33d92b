// The Encrypt / Decrypt tab and the batch commands on files and folders:
// encrypt, decrypt and secure delete, from the buttons, the File menu and
// drops, with the progress bar and Cancel while a batch runs.
//
// A batch runs file after file on a worker thread, the window's events going
// on meanwhile with the commands disabled; Cancel, locking or closing the
// window stop it after the file in hand. The worker reaches the window only
// through the part's BatchHost, and the batch's callbacks run on the
// window's thread. An encryption or decryption leaves the document open in
// the editor alone.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_host.h"
#include "app/batch/batch_progress.h"
#include "app/common/window_state.h"
#include "containers/batch/file_batch.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quillbox::containers {
class Session;
}  // namespace quillbox::containers

namespace quillbox::app {

struct CommandRow;
class BatchServices;

// "1 file", "3 files": a count and its noun, as the batch's questions say it.
std::string Count(std::size_t n, const char* one, const char* many);

class TBatchPart : public QObject {
 public:
  TBatchPart(BatchServices& form, QObject* parent);

  // The tab, made for the window to place.
  QWidget* TabSheetEncrypt;
  QPushButton* btnEncrypt;
  QPushButton* btnDecryptFiles;
  QPushButton* btnSecureDelete;
  QProgressBar* ProgressBar1;
  QPushButton* btnCancel;  // shown during a batch; Esc too
  QLabel* DropHint;        // over the tab while files are dragged over it

  // The rows of the batch commands, bound to this part.
  std::vector<CommandRow> Commands();

  void btnEncryptClick();
  void btnDecryptFilesClick();
  void btnSecureDeleteClick();
  void MenuEncryptFolderClick();
  void MenuDecryptFolderClick();
  void MenuSecureDeleteFolderClick();
  // Stops the running batch after the file in hand.
  void btnCancelClick();
  // Files and folders dropped on the tab: encrypted when none of the files
  // is encrypted, decrypted when all are, and otherwise as the user says;
  // always after a question naming the count.
  void FilesDropped(const std::vector<std::string>& paths);
  // The items a file manager's context menu gave, with its command: a
  // question naming how many files the command takes up and how many it
  // leaves alone (containers for encrypt, plain files for decrypt).
  void FilesChosen(const std::vector<std::string>& paths, bool encrypt);

  // The batch the file manager's dialog starts (see batch_dialog.h): the
  // files and folders of `paths` encrypted or (`encrypt` false) decrypted,
  // asking nothing first (the dialog has asked for the password twice), the
  // password and the "Encrypt File Names" option read from `answers`.
  void RunWith(RunAnswers& answers, const std::vector<std::string>& paths, bool encrypt);
  // The summary line of the last run that ended, as the window says it.
  const std::string& LastSummary() const { return lastSummary_; }

  // Deletes the file `path` names (a folder is not walked), once the user
  // has agreed.
  void SecureDeleteFile(const std::string& path);
  // The container operations' progress on the file in hand, shown across
  // the whole batch.
  void ShowProgress(std::int64_t done, std::int64_t total);
  // The tab's drops, and the progress bar and Cancel, as the window's state
  // has them.
  void FollowState(const WindowState& state);

 private:
  // The free part of the tab: its invitation to drop files while drops are
  // taken, otherwise nothing.
  void InviteDrops(bool taken);
  void BuildTab();
  QWidget* BuildButtons();
  QHBoxLayout* BuildProgressRow();
  // The free part of the tab: its invitation, or while files are dragged
  // over it, lit up with `dragging` of them.
  void ShowDropHint(int dragging);
  // Moves the progress bar to done / total.
  void MoveProgressBar(std::int64_t done, std::int64_t total);
  // The bar between runs: empty, without a figure.
  void ClearProgressBar();

  // One file's operation, in the run's session.
  using Step = std::function<containers::FileTask(
      containers::Session& session, const platform::Folder& folder, const std::string& name,
      containers::DeviceGroup& group)>;
  // Runs `step` on each file of `files` (walked already, on host_) on a
  // worker thread, the bar moving by bytes across the whole batch; the
  // batch ends itself (see FileBatch).
  void RunBatch(containers::FileBatch& files, const std::string& verb, const Step& step);
  // The callbacks `files` was given, made to run on the window's thread.
  void CallBackOnWindowThread(containers::FileBatch& files);
  // Why the run must stop, read from the window's state; never before the
  // run's first file.
  containers::FileBatch::StopReason StopCheck();
  // The question a drop asks: true to encrypt, false to decrypt, nothing
  // when the user declines or the drop holds no files (logged).
  // `how` the items came: "dropped" or "chosen"; `verb` the command they
  // came with (true to encrypt), or nothing to ask which.
  void AskAboutItems(const std::vector<std::string>& paths, const std::string& how,
                     std::optional<bool> verb = std::nullopt);
  std::optional<bool> AskDropCommand(const std::vector<std::string>& paths,
                                     const std::string& items);
  std::optional<bool> AskVerbCommand(const std::vector<std::string>& paths,
                                     const std::string& items, bool encrypt);
  void EncryptPaths(const std::vector<std::string>& paths);
  void DecryptPaths(const std::vector<std::string>& paths);
  void EncryptBatch(containers::FileBatch& files);
  void DecryptBatch(containers::FileBatch& files);
  void SecureDeleteBatch(containers::FileBatch& files);
  // The question before Encrypt Folder and Decrypt Folder: the folder's path,
  // how many files in how many subfolders; Cancel by default. False, and
  // logged, when not confirmed.
  bool AskFolderCommand(const std::string& folder, const containers::FileBatch& files);
  // The Secure Delete question (`named`: the file the question names, when
  // no folder is among `paths`), then the deletion.
  void SecureDeletePaths(const std::vector<std::string>& paths, const std::string& named);
  std::string SecureDeleteQuestion(const std::vector<std::string>& paths, const std::string& named,
                                   const containers::FileBatch& files) const;
  // Why the batch stopped early, for its closing line.
  std::string WhyStopped() const;

  BatchServices& form_;
  // What the batches' operations and the walks before them report through.
  BatchHost host_;
  std::optional<BatchProgress> batch_;
  std::string lastSummary_;
};

}  // namespace quillbox::app
