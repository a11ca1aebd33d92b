// What the main window's controls that run no command are called for screen
// readers and other assistive tools, and what each one does. The buttons
// that run commands are described from the command table.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/batch/batch_part.h"
#include "app/common/control_setup.h"
#include "app/main_form.h"

namespace quillbox::app {

void TMainForm::DescribeControls() {
  Describe({
      {pwEdit, "Password", "The password every command uses, read when the command runs"},
      {PageControl1, "Pages", "The editor, the file commands and the log"},
      {editor_->MemoEditor, "Document text", "The text of the open document"},
      {batch_->TabSheetEncrypt, "Encrypt / Decrypt",
       "The file commands; files and folders dropped here are encrypted or decrypted"},
      {batch_->ProgressBar1, "Progress", "How far the running batch of files has got"},
      {MemoLog, "Log", "Everything done in this run, one time-stamped line each"},
  });
}

}  // namespace quillbox::app
