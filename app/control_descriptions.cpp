// What the main window's controls are called for screen readers and other
// assistive tools, and what each one does. A button's caption alone is not
// enough: the file buttons break theirs over two lines.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/control_setup.h"
#include "app/main_form.h"

namespace quillbox::app {

void TMainForm::DescribeControls() {
  Describe({
      {pwEdit, "Password", "The password every command uses, read when the command runs"},
      {btnExit, "Close", "Close the program; during a batch, stop after the current file"},
      {PageControl1, "Pages", "The editor, the file commands and the log"},
      {btnNew, "New", "Start a new, empty document"},
      {btnOpenEditor, "Open", "Open an encrypted document (.sec) or a text file (.txt)"},
      {btnSaveEditor, "Save", "Save the document encrypted under the password"},
      {MemoEditor, "Document text", "The text of the open document"},
      {btnEncrypt, "Encrypt Files", "Choose files and replace each with an encrypted file"},
      {btnDecryptFiles, "Decrypt Files", "Choose encrypted files and restore the originals"},
      {btnSecureDelete, "Secure Delete", "Choose files to overwrite and delete for good"},
      {TabSheetEncrypt, "Encrypt / Decrypt",
       "The file commands; files and folders dropped here are encrypted or decrypted"},
      {btnCancel, "Cancel", "Stop the running batch after the current file (Esc)"},
      {ProgressBar1, "Progress", "How far the running batch of files has got"},
      {MemoLog, "Log", "Everything done in this run, one time-stamped line each"},
  });
}

}  // namespace quillbox::app
