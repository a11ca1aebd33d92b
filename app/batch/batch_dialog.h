// The small dialog a file manager's Encrypt or Decrypt opens (`quillbox
// --encrypt FILE...`, a file container opened with the program): the files,
// the password (typed twice to encrypt, with its strength and the "Encrypt
// File Names" option), then the run's progress and its result, all in one
// place, while the main window stays hidden unless the user asks for the log.
//
// It asks nothing before the password: choosing the command in the file
// manager was the question. The run is the window's own batch (TBatchPart on
// its worker), its password and option read from this dialog's fields, not
// from the window's.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/batch/batch_host.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quillbox::app {

class TBatchPart;
class TStrengthMeter;

class TBatchDialog final : public QDialog, public RunAnswers {
 public:
  // `paths` as the file manager gave them; `encrypt` false to decrypt.
  TBatchDialog(TBatchPart& batch, std::vector<std::string> paths, bool encrypt,
               QWidget* parent = nullptr);
  ~TBatchDialog() override;

  QLabel* lblFiles;
  QLabel* lblLeftAlone;  // what the command leaves as it is, when anything
  QLabel* lblPassword;
  QLineEdit* pwFirst;
  QLabel* lblAgain;          // encryption only, as all below up to lblMessage
  QLineEdit* pwSecond;       // null to decrypt
  TStrengthMeter* strength;  // null to decrypt
  QCheckBox* chkEncryptFileNames;
  QLabel* lblNamesWarning;
  QLabel* lblMessage;  // why the run has not started: no password, a mismatch
  QProgressBar* ProgressBar1;
  QLabel* lblResult;
  QPushButton* btnStart;  // Encrypt or Decrypt
  QPushButton* btnShowLog;
  QPushButton* btnCancel;  // Cancel before and during the run, Close after it

  // Shows the window's log; set by whoever made the dialog.
  std::function<void()> ShowLog;

  // Starts the run when the password is there (and typed the same twice);
  // otherwise says what is missing, in the dialog.
  void btnStartClick();
  bool Finished() const { return finished_; }

  // A termination signal: before or after a run the dialog closes at once;
  // during one, the run stops after the file in hand (as Cancel stops it)
  // and the dialog then closes, where Cancel would have stayed to show what
  // was done. Closing it ends the program unless the window is shown.
  void EndForTermination();

  // RunAnswers: what the run reads while it goes.
  std::string Password() override;
  bool EncryptFileNames() override;

 protected:
  // Cancel, Esc and the close box: before the run and after it they close
  // the dialog; during the run they stop it after the file in hand, and the
  // dialog stays to show what was done.
  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildFiles(QWidget* parent);
  void BuildPasswords();
  void BuildResult();
  void Say(const QString& message);
  void FitContents();
  void Run();
  void ShowFinished();
  // Empties both fields (and their undo history, which holds the password).
  void Forget();

  TBatchPart& batch_;
  std::vector<std::string> paths_;
  bool encrypt_;
  bool running_ = false;
  bool finished_ = false;
  bool closeAfterRun_ = false;
};

// What the dialog says of the files: their names when there are few, else
// how many and where ("12 items in /home/u/Photos").
std::string DescribeItems(const std::vector<std::string>& paths);

}  // namespace quillbox::app
