// The editor's commands: New, Open, Save, Save As and Close File, the save
// question, and the questions asked before a document is shown or written.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocument>

#include "app/main_form.h"
#include "app/silent_abort.h"
#include "app/status_line.h"
#include "containers/file_batch.h"
#include "containers/file_names.h"
#include "containers/file_steps.h"
#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::app {
namespace {

constexpr const char* kUntitled = "Untitled";
constexpr const char* kOpenFilter =
    "SEC Files (*.sec)|*.sec|TXT Files (*.txt)|*.txt|All  Files (*.*)|*.*";
constexpr const char* kNotSaved = "File not saved";

std::string TrimControls(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// Why Open does not take `path` into the editor.
std::string CannotOpen(const std::string& path) {
  const std::string name = platform::FileNameOf(path);
  if (containers::ClassifyName(path) == containers::NameClass::FileContainer) {
    return "Cannot open " + name +
           " in the editor: it is an encrypted file; decrypt it with "
           "Decrypt Files";
  }
  return "Cannot open " + name + " in the editor: it opens .sec documents and .txt files";
}

}  // namespace

void TMainForm::btnNewClick() {
  AskSaveChanges();
  StartUntitled();
}

void TMainForm::RememberDocumentPassword(const std::string& path, const std::string& password) {
  state_.documentPassword.Set(password);
  state_.documentPasswordFor = path;
}

void TMainForm::ForgetDocumentPassword() {
  state_.documentPassword.Clear();
  state_.documentPasswordFor.clear();
}

void TMainForm::StartUntitled() {
  ForgetDocumentPassword();
  unsavedChoice_.clear();
  MemoEditor->clear();
  SetModified(false);
  UpdateTitle(kUntitled);
  suspectDocument_.clear();
  PageControl1->setCurrentWidget(TabSheetEdit);
}

void TMainForm::btnOpenEditorClick() {
  AskSaveChanges();
  OpenDialog1->Title = "Open";
  OpenDialog1->Filter = kOpenFilter;
  OpenDialog1->InitialDir = platform::FolderPart(currentFileName_);
  if (!dialogs_->ExecuteOpen(*OpenDialog1)) return;
  OpenIntoEditor(OpenDialog1->FileName);
}

// The editor, the title and the current file change only when the text is
// shown. A text that did not decode cleanly (nearly always a wrong password)
// is shown only when the user asks for it.
void TMainForm::OpenIntoEditor(const std::string& path) {
  const Subject subject(*this, path);
  if (!containers::IsTextFileName(path) && !containers::IsDocumentName(path)) {
    Log(CannotOpen(path));
    return;
  }
  if (containers::IsDocumentName(path) && PasswordBlank()) {
    WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
    return;
  }
  const platform::WipedText password(Password());
  const std::optional<containers::OpenedDocument> opened = session_->OpenDocument(path);
  if (!opened) return;
  // The operation has logged its warning about the text already.
  if (!opened->clean &&
      !dialogs_->AskYesNo("Quillbox L", platform::FileNameOf(path) +
                                            " did not decode as clean text. The password is "
                                            "probably wrong. Show it anyway?")) {
    // The document is still the one wanted: it opens once the right
    // password is typed.
    WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
    return;
  }
  SetEditorText(opened->text);
  UpdateTitle(path);
  suspectDocument_ = opened->clean ? std::string() : path;
  // A password that has opened a document cleanly is the right one: saving
  // with it again needs no confirmation, and saving with another is a change
  // of password the user is asked about.
  if (opened->clean && containers::IsDocumentName(path)) {
    confirmedPasswords_.Add(password.value);
    RememberDocumentPassword(path, password.value);
  } else {
    ForgetDocumentPassword();
  }
  PageControl1->setCurrentWidget(TabSheetEdit);
}

void TMainForm::OpenAtStart(const std::string& path) {
  if (!containers::IsDocumentName(path)) {
    Guard("Open", [this, path] { OpenIntoEditor(path); });
    return;
  }
  PageControl1->setCurrentWidget(TabSheetEdit);
  WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
}

// The file the user chose is not forgotten for want of a password: the
// command waits until one is typed and confirmed with Enter. A later choice
// replaces it.
void TMainForm::WaitForPassword(const std::string& what, const char* command,
                                std::function<void()> run) {
  waiting_ = std::move(run);
  waitingCommand_ = command;
  Log("Type the password and press Enter to " + what);
  pwEdit->setFocus();
}

// A waiting Open runs later, perhaps after more typing: the changed
// document is asked about again.
void TMainForm::OpenWhenAsked(const std::string& path) {
  AskSaveChanges();
  OpenIntoEditor(path);
}

void TMainForm::pwEditReturnPressed() {
  if (!waiting_ || state_.Busy() || PasswordMissing()) return;
  const std::function<void()> run = std::move(waiting_);
  waiting_ = nullptr;
  // The invitation to type the password is done with.
  StatusLine->SetMessage(QString());
  Guard(waitingCommand_, run);
}

void TMainForm::btnSaveEditorClick() {
  if (PasswordMissing()) return;
  if (!platform::FolderPart(currentFileName_).empty()) {
    SaveCurrentDocument();
  } else {
    SaveWithDialog();
  }
}

void TMainForm::MenuSaveFileClick() {
  btnSaveEditorClick();
}

void TMainForm::SaveWithDialog() {
  if (MemoEditor->document()->isEmpty()) {
    Log("Nothing to save");
    return;
  }
  SaveFileDialog1->Options |= ofOverwritePrompt | ofDontAddToRecent;
  const std::string extension = platform::ExtensionOf(currentFileName_);
  const bool proposeDocument =
      platform::LowerAscii(extension) == ".txt" || TrimControls(extension).empty();
  SaveFileDialog1->FileName = proposeDocument ? platform::BareNameOf(currentFileName_) + ".sec"
                                              : platform::FileNameOf(currentFileName_);
  SaveFileDialog1->InitialDir = platform::FolderPart(currentFileName_);
  // A name chosen for this document whose save did not happen (the
  // passwords differed, a question was declined) is proposed again.
  if (!unsavedChoice_.empty()) {
    SaveFileDialog1->FileName = platform::FileNameOf(unsavedChoice_);
    SaveFileDialog1->InitialDir = platform::FolderPart(unsavedChoice_);
  }
  if (!dialogs_->ExecuteSave(*SaveFileDialog1)) return;
  const std::string chosen = SaveFileDialog1->FileName;
  const std::string target = containers::DocumentNameFor(chosen);
  const Subject subject(*this, target);
  unsavedChoice_ = chosen;
  if (!MayWriteDocument(target, target != chosen)) return;
  unsavedChoice_.clear();
  currentFileName_ = chosen;
  SaveDocument();
  if (target == suspectDocument_) suspectDocument_.clear();
}

void TMainForm::SaveCurrentDocument() {
  // An empty editor writes nothing; the save says so in the log.
  if (MemoEditor->document()->isEmpty()) {
    SaveDocument();
    return;
  }
  const std::string target = containers::DocumentNameFor(currentFileName_);
  const Subject subject(*this, target);
  if (!MayWriteDocument(target, target != currentFileName_)) return;
  SaveDocument();
  if (target == suspectDocument_) suspectDocument_.clear();
}

void TMainForm::MenuSaveAsClick() {
  if (MemoEditor->document()->isEmpty()) {
    Log("Nothing to save");
    return;
  }
  SaveFileDialog1->Options |= ofOverwritePrompt | ofDontAddToRecent;
  if (PasswordMissing()) return;
  if (platform::LowerAscii(platform::ExtensionOf(currentFileName_)) != ".sec") {
    currentFileName_ = platform::BareNameOf(currentFileName_) + ".sec";
  }
  SaveFileDialog1->FileName = platform::FileNameOf(currentFileName_);
  SaveFileDialog1->InitialDir = platform::FolderPart(currentFileName_);
  if (!dialogs_->ExecuteSave(*SaveFileDialog1)) return;
  const std::string chosen = SaveFileDialog1->FileName;
  if (MemoEditor->document()->isEmpty()) return;
  const Subject subject(*this, chosen);
  if (!MayTakeTheName(chosen) || !MayWriteDocument(chosen, false)) return;
  if (!WriteDocument(chosen)) return;
  if (chosen == suspectDocument_) suspectDocument_.clear();
}

void TMainForm::SaveDocument() {
  const std::string before = currentFileName_;
  if (!containers::IsDocumentName(currentFileName_)) {
    UpdateTitle(containers::DocumentNameFor(currentFileName_));
  }
  if (!WriteDocument(currentFileName_)) {
    Log("Error with encryption. File not saved");
    return;
  }
  if (containers::IsTextFileName(before)) OfferToDeleteThePlainText(before);
}

// A text file saved as a document stays on the disk beside it, readable as
// before: the user is told, and may have it securely deleted (No being the
// default, since it may be wanted).
void TMainForm::OfferToDeleteThePlainText(const std::string& textFile) {
  if (!platform::FileExists(textFile)) return;
  const std::string name = platform::FileNameOf(textFile);
  Log("Note: the plain text file " + textFile + " is still on the disk, unencrypted");
  if (!dialogs_->AskYesNo("Quillbox L",
                          platform::FileNameOf(currentFileName_) + " is saved, encrypted. The " +
                              "plain text file " + name + " it was opened from is still on the " +
                              "disk, readable as before.\n\nSecurely delete " + name + " now?")) {
    return;
  }
  containers::FileBatch files({textFile}, containers::BatchKind::Delete, *this, false);
  SecureDeleteBatch(files);
}

bool TMainForm::WriteDocument(const std::string& target) {
  const platform::WipedText text(EditorText());
  const platform::WipedText password(Password());
  if (!session_->SaveDocument(target, text.value)) return false;
  RememberDocumentPassword(target, password.value);
  SetModified(false);
  UpdateTitle(target);
  return true;
}

// Save As writes exactly the name chosen, but Open knows documents only by
// their one ".sec" extension: that is said before anything is written, and
// the name is taken only when the user agrees.
bool TMainForm::MayTakeTheName(const std::string& path) {
  if (containers::IsDocumentName(path)) return true;
  if (dialogs_->AskYesNo("Quillbox L", "Open will not recognise " + platform::FileNameOf(path) +
                                           " as a document: documents are named with .sec as "
                                           "their only extension, such as notes.sec.\n\nSave "
                                           "under this name anyway?")) {
    return true;
  }
  Log(kNotSaved);
  return false;
}

void TMainForm::MenuCloseFileClick() {
  AskSaveChanges();
  StartUntitled();
}

void TMainForm::AskSaveChanges() {
  if (!MemoEditor->document()->isModified() || MemoEditor->document()->isEmpty()) return;
  switch (dialogs_->AskYesNoCancel("Save changes to " + currentFileName_ + "?")) {
    case Answer::Yes:
      // The password that would seal the text is known only after an unlock.
      if (state_.locked) {
        dialogs_->Message("Unlock the window first to save the changes.");
        throw ESilentAbort();
      }
      MenuSaveFileClick();
      // The user asked for the changes to be kept: when the save did not
      // happen (no password, dialog cancelled...), the text is not dropped.
      if (MemoEditor->document()->isModified()) throw ESilentAbort();
      return;
    case Answer::No:
      return;
    case Answer::Cancel:
      throw ESilentAbort();
  }
}

bool TMainForm::MayWriteDocument(const std::string& target, bool renamed) {
  if (renamed && platform::EntryExists(target) &&
      !dialogs_->AskYesNo("Quillbox L", platform::FileNameOf(target) +
                                            " already exists.\nDo you want to replace it?")) {
    Log(kNotSaved);
    return false;
  }
  if (!suspectDocument_.empty() && target == suspectDocument_ &&
      !dialogs_->AskYesNo("Quillbox L", platform::FileNameOf(target) +
                                            " did not open as clean text, so the password may "
                                            "have been wrong.\nSave over it anyway?")) {
    Log(kNotSaved);
    return false;
  }
  if (!PasswordKeptOrChangeAgreed(target)) {
    Log(kNotSaved);
    return false;
  }
  return PasswordConfirmed();
}

// Saving the open document under a password other than the one it was
// opened or last saved with re-encrypts it, and the old password no longer
// opens it: a mistyped or stale password field must not do that unasked.
bool TMainForm::PasswordKeptOrChangeAgreed(const std::string& target) {
  if (state_.documentPasswordFor.empty() || target != state_.documentPasswordFor) return true;
  const platform::WipedText password(Password());
  if (state_.documentPassword.Matches(password.value)) return true;
  return dialogs_->AskYesNo(
      "Quillbox L", "Save " + platform::FileNameOf(target) +
                        " under a new password?\n\nThe password in the field is not the one "
                        "it was opened or last saved with. After this save only the new "
                        "password opens it.");
}

bool TMainForm::PasswordConfirmed() {
  const platform::WipedText password(Password());
  if (confirmedPasswords_.Contains(password.value)) return true;
  std::optional<std::string> typed =
      dialogs_->AskPassword("Confirm password", "Type the password again:");
  if (!typed) return false;
  const platform::WipedText again(*typed);
  platform::secure_zero(*typed);
  if (again.value != password.value) {
    const std::string message = "The passwords do not match. Nothing has been encrypted.";
    dialogs_->Message(message);
    Log(message);
    return false;
  }
  confirmedPasswords_.Add(password.value);
  return true;
}

}  // namespace quillbox::app
