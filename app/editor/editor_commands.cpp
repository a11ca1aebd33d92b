// The editor's commands: New, Open, Save, Save As and Close File, the save
// question, and the questions asked before a document is shown or written.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <exception>

#include "app/common/secret_clipboard.h"
#include "app/common/silent_abort.h"
#include "app/dialogs/dialogs.h"
#include "app/editor/editor_part.h"
#include "app/editor/editor_services.h"
#include "app/editor/worker_host.h"
#include "containers/files/file_steps.h"
#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/session/session.h"
#include "platform/file_name.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"
#include "platform/version.h"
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
  if (containers::KindOfName(path) == containers::FileKind::FileContainer) {
    return "Cannot open " + name +
           " in the editor: it is an encrypted file; decrypt it with "
           "Decrypt Files";
  }
  return "Cannot open " + name + " in the editor: it opens .sec documents and .txt files";
}

// Runs `act` on a document; an error it raises is logged as `failed` and
// the error's reason before it goes on to the error box, so that the log
// records every open and save, however it ends. The reasons name files and
// system errors, never the text or the password.
template <class Act>
auto Logged(PartServices& form, const std::string& failed, const Act& act) {
  try {
    return act();
  } catch (const ESilentAbort&) {
    throw;
  } catch (const std::exception& e) {
    form.Log(failed + ": " + e.what());
    throw;
  }
}

// The editor's raw text as UTF-8 with LF between lines (see EditorText);
// `raw` is wiped, being the only other copy.
std::string PlainText(QString& raw) {
  raw.replace(QChar::ParagraphSeparator, QChar('\n'));
  std::string text = raw.toStdString();
  std::fill(raw.begin(), raw.end(), QChar(0));
  return text;
}

}  // namespace

void TEditorPart::btnNewClick() {
  AskSaveChanges();
  StartUntitled();
}

void TEditorPart::RememberDocumentPassword(const std::string& path, const std::string& password) {
  documentPassword_.Set(password);
  documentPasswordFor_ = path;
}

void TEditorPart::ForgetDocumentPassword() {
  documentPassword_.Clear();
  documentPasswordFor_.clear();
}

void TEditorPart::StartUntitled() {
  ForgetDocumentPassword();
  unsavedChoice_.clear();
  MemoEditor->clear();
  SetModified(false);
  UpdateTitle(kUntitled);
  suspectDocument_.clear();
  form_.ShowPage(TabSheetEdit);
}

void TEditorPart::btnOpenEditorClick() {
  AskSaveChanges();
  TFileDialog& open = form_.OpenDialog();
  open.Title = "Open";
  open.AcceptLabel = "&Open";
  open.Filter = kOpenFilter;
  open.InitialDir = platform::FolderPart(currentFileName_);
  if (!form_.dialogs().ExecuteOpen(open)) return;
  OpenIntoEditor(open.FileName);
}

// The editor, the title and the current file change only when the text is
// shown. A text that did not decode cleanly (nearly always a wrong password)
// is shown only when the user asks for it.
void TEditorPart::OpenIntoEditor(const std::string& path) {
  const FileInHand subject(form_, path);
  if (!containers::IsTextFileName(path) && !containers::IsDocumentName(path)) {
    form_.Log(CannotOpen(path));
    return;
  }
  if (containers::IsDocumentName(path) && form_.PasswordBlank()) {
    form_.WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
    return;
  }
  const platform::WipedText password(form_.Password());
  // Read, decrypted and decoded off the window's thread, under the password
  // as it was now.
  std::optional<containers::OpenedDocument> opened;
  WorkerHost host(password.value);
  const bool closing = Logged(form_, "Could not open " + path, [&] {
    return RunOffThread(Activity::Reading, host, [&] {
      containers::Session reader(host);
      opened = reader.OpenDocument(path);
    });
  });
  // The window closes now: the text read is wiped unseen, and the editor
  // keeps what it had (a change there is asked about as the window closes).
  if (closing) return;
  if (!opened) {
    form_.Log("Could not open " + path + ": the file is empty");
    return;
  }
  // The operation has logged its warning about the text already. A text
  // file that is not text (a document saved under a .txt name) is no
  // password's fault: it is shown only when asked, and otherwise left.
  if (!opened->clean && !opened->notText.empty()) {
    if (form_.State().locked ||
        !form_.dialogs().AskYesNo("Quillbox L", platform::FileNameOf(path) +
                                                    " is not plain text: " + opened->notText +
                                                    ". Shown in the editor it would be garbage, "
                                                    "and saving it would keep only that.\n\nShow "
                                                    "it anyway?")) {
      form_.Log("Not opened: " + path);
      return;
    }
  }
  // Locked meanwhile, nobody is there to answer: the document waits for
  // the password, as after No.
  if (!opened->clean && opened->notText.empty() &&
      (form_.State().locked ||
       !form_.dialogs().AskYesNo("Quillbox L", platform::FileNameOf(path) +
                                                   " did not decode as clean text. The password is "
                                                   "probably wrong. Show it anyway?"))) {
    // The document is still the one wanted: it opens once the right
    // password is typed.
    form_.WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
    return;
  }
  SetEditorText(opened->text);
  UpdateTitle(path);
  form_.Log("Opened " + path);
  suspectDocument_ = opened->clean ? std::string() : path;
  // A password that has opened a document cleanly is the right one: saving
  // with it again needs no confirmation, and saving with another is a change
  // of password the user is asked about.
  if (opened->clean && containers::IsDocumentName(path)) {
    form_.PasswordProven(password.value);
    RememberDocumentPassword(path, password.value);
  } else {
    ForgetDocumentPassword();
  }
  form_.ShowPage(TabSheetEdit);
}

void TEditorPart::OpenAtStart(const std::string& path) {
  if (!containers::IsDocumentName(path)) {
    form_.Guard("Open", [this, path] { OpenIntoEditor(path); });
    return;
  }
  form_.ShowPage(TabSheetEdit);
  form_.WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
}

// A waiting Open runs later, perhaps after more typing: the changed
// document is asked about again.
void TEditorPart::OpenWhenAsked(const std::string& path) {
  AskSaveChanges();
  OpenIntoEditor(path);
}

void TEditorPart::btnSaveEditorClick() {
  if (form_.PasswordMissing()) return;
  if (!platform::FolderPart(currentFileName_).empty()) {
    SaveCurrentDocument();
  } else {
    SaveWithDialog();
  }
}

void TEditorPart::SaveWithDialog() {
  if (MemoEditor->document()->isEmpty()) {
    form_.Log("Nothing to save");
    return;
  }
  TFileDialog& save = form_.SaveDialog();
  save.Options |= ofOverwritePrompt | ofDontAddToRecent;
  const std::string extension = platform::ExtensionOf(currentFileName_);
  const bool proposeDocument =
      platform::LowerAscii(extension) == ".txt" || TrimControls(extension).empty();
  save.FileName = proposeDocument ? platform::BareNameOf(currentFileName_) + ".sec"
                                  : platform::FileNameOf(currentFileName_);
  save.InitialDir = platform::FolderPart(currentFileName_);
  // A name chosen for this document whose save did not happen (the
  // passwords differed, a question was declined) is proposed again.
  if (!unsavedChoice_.empty()) {
    save.FileName = platform::FileNameOf(unsavedChoice_);
    save.InitialDir = platform::FolderPart(unsavedChoice_);
  }
  if (!form_.dialogs().ExecuteSave(save)) return;
  const std::string chosen = save.FileName;
  const std::string target = containers::DocumentNameFor(chosen);
  const FileInHand subject(form_, target);
  unsavedChoice_ = chosen;
  if (!MayWriteDocument(target, target != chosen)) return;
  unsavedChoice_.clear();
  currentFileName_ = chosen;
  SaveDocument();
  if (target == suspectDocument_) suspectDocument_.clear();
}

void TEditorPart::SaveCurrentDocument() {
  // An empty editor writes nothing; the save says so in the log.
  if (MemoEditor->document()->isEmpty()) {
    SaveDocument();
    return;
  }
  const std::string target = containers::DocumentNameFor(currentFileName_);
  const FileInHand subject(form_, target);
  if (!MayWriteDocument(target, target != currentFileName_)) return;
  SaveDocument();
  if (target == suspectDocument_) suspectDocument_.clear();
}

void TEditorPart::MenuSaveAsClick() {
  if (MemoEditor->document()->isEmpty()) {
    form_.Log("Nothing to save");
    return;
  }
  TFileDialog& save = form_.SaveDialog();
  save.Options |= ofOverwritePrompt | ofDontAddToRecent;
  if (form_.PasswordMissing()) return;
  if (platform::LowerAscii(platform::ExtensionOf(currentFileName_)) != ".sec") {
    currentFileName_ = platform::BareNameOf(currentFileName_) + ".sec";
  }
  save.FileName = platform::FileNameOf(currentFileName_);
  save.InitialDir = platform::FolderPart(currentFileName_);
  if (!form_.dialogs().ExecuteSave(save)) return;
  const std::string chosen = save.FileName;
  if (MemoEditor->document()->isEmpty()) return;
  const FileInHand subject(form_, chosen);
  if (!MayTakeTheName(chosen) || !MayWriteDocument(chosen, false)) return;
  if (!WriteDocument(chosen)) return;
  if (chosen == suspectDocument_) suspectDocument_.clear();
}

void TEditorPart::SaveDocument() {
  const std::string before = currentFileName_;
  if (!containers::IsDocumentName(currentFileName_)) {
    UpdateTitle(containers::DocumentNameFor(currentFileName_));
  }
  if (!WriteDocument(currentFileName_)) {
    form_.Log("Error with encryption. File not saved");
    return;
  }
  // Only what was text is held by the document: a text file that was not
  // (a container under a .txt name) may be the only good copy of something.
  if (containers::KindOfName(before) == containers::FileKind::Text) {
    if (before != suspectDocument_) {
      OfferToDeleteThePlainText(before);
    } else {
      form_.Log("Note: " + before + " was not plain text; it has been left as it was");
    }
  }
}

// A text file saved as a document stays on the disk beside it, readable as
// before: the user is told, and may have it securely deleted (No being the
// default, since it may be wanted).
void TEditorPart::OfferToDeleteThePlainText(const std::string& textFile) {
  if (!platform::FileExists(textFile)) return;
  const std::string name = platform::FileNameOf(textFile);
  form_.Log("Note: the plain text file " + textFile + " is still on the disk, unencrypted");
  // Locked or closing once the save ended, nobody is there to answer; the
  // note above stays in the log.
  if (form_.State().locked || closing_) return;
  if (!form_.dialogs().AskYesNo(
          "Quillbox L", platform::FileNameOf(currentFileName_) + " is saved, encrypted. The " +
                            "plain text file " + name + " it was opened from is still on the " +
                            "disk, readable as before.\n\nSecurely delete " + name + " now?")) {
    return;
  }
  form_.SecureDeleteFile(textFile);
}

// The text is copied out of the editor (read-only from then on) and sealed
// and written on a worker thread under the password as it is now; the editor
// stays read-only until the file is published. The document counts as saved
// (the modified mark, the title) only once the write has succeeded.
bool TEditorPart::WriteDocument(const std::string& target) {
  const platform::WipedText password(form_.Password());
  WorkerHost host(password.value);
  QString raw;
  bool saved = false;
  Logged(form_, "Could not save " + target, [&] {
    return RunOffThread(
        Activity::Saving, host,
        [&] {
          const platform::WipedText text(PlainText(raw));
          containers::Session writer(host);
          saved = writer.SaveDocument(target, text.value);
        },
        [&] { raw = CopyTextInPieces(); });
  });
  if (!saved) return false;
  RememberDocumentPassword(target, password.value);
  SetModified(false);
  UpdateTitle(target);
  return true;
}

// Save As writes exactly the name chosen, but Open knows documents only by
// their one ".sec" extension: that is said before anything is written, and
// the name is taken only when the user agrees.
bool TEditorPart::MayTakeTheName(const std::string& path) {
  if (containers::IsDocumentName(path)) return true;
  if (form_.dialogs().AskYesNo("Quillbox L", "Open will not recognise " +
                                                 platform::FileNameOf(path) +
                                                 " as a document: documents are named with .sec as "
                                                 "their only extension, such as notes.sec.\n\nSave "
                                                 "under this name anyway?")) {
    return true;
  }
  form_.Log(kNotSaved);
  return false;
}

void TEditorPart::MenuCloseFileClick() {
  AskSaveChanges();
  StartUntitled();
  // What was copied out of the closed text goes with it.
  ClearSecretClipboard();
}

void TEditorPart::AskSaveChanges() {
  const bool changes = sealedChanges_ ||
                       (MemoEditor->document()->isModified() && !MemoEditor->document()->isEmpty());
  if (!changes) return;
  switch (form_.dialogs().AskYesNoCancel("Save changes to " + currentFileName_ + "?")) {
    case Answer::Yes:
      // The password that would seal the text is known only after an unlock.
      if (form_.State().locked) {
        form_.dialogs().Message("Unlock the window first to save the changes.");
        throw ESilentAbort();
      }
      btnSaveEditorClick();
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

bool TEditorPart::MayWriteDocument(const std::string& target, bool renamed) {
  if (renamed && platform::EntryExists(target) &&
      !form_.dialogs().AskYesNo("Quillbox L", platform::FileNameOf(target) +
                                                  " already exists.\nDo you want to replace it?")) {
    form_.Log(kNotSaved);
    return false;
  }
  if (!suspectDocument_.empty() && target == suspectDocument_ &&
      !form_.dialogs().AskYesNo("Quillbox L",
                                platform::FileNameOf(target) +
                                    " did not open as clean text, so the password may "
                                    "have been wrong.\nSave over it anyway?")) {
    form_.Log(kNotSaved);
    return false;
  }
  if (!PasswordKeptOrChangeAgreed(target)) {
    form_.Log(kNotSaved);
    return false;
  }
  return form_.PasswordConfirmed();
}

// Saving the open document under a password other than the one it was
// opened or last saved with re-encrypts it, and the old password no longer
// opens it: a mistyped or stale password field must not do that unasked.
bool TEditorPart::PasswordKeptOrChangeAgreed(const std::string& target) {
  if (documentPasswordFor_.empty() || target != documentPasswordFor_) return true;
  const platform::WipedText password(form_.Password());
  if (documentPassword_.Matches(password.value)) return true;
  return form_.dialogs().AskYesNo(
      "Quillbox L", "Save " + platform::FileNameOf(target) +
                        " under a new password?\n\nThe password in the field is not the one "
                        "it was opened or last saved with. After this save only the new "
                        "password opens it.");
}

void TEditorPart::UpdateTitle(const std::string& name) {
  std::string suffix = " (not modified) ";
  std::string separator = " - ";
  if (!name.empty()) {
    if (Modified()) suffix = " (modified)";
    currentFileName_ = name;
  } else {
    suffix.clear();
    separator.clear();
  }
  form_.SetTitle(QString::fromStdString(std::string("Quillbox L V") + platform::kVersion +
                                        separator + name + suffix));
}

void TEditorPart::MemoEditorChange() {
  // A document being shown is not a change; the title follows once it shows.
  if (form_.State().activity == Activity::Loading) return;
  UpdateTitle(currentFileName_);
}

// As Open does: the changed document is asked about first. A document whose
// password is not typed yet waits for it, as one given at start-up does.
void TEditorPart::FileDroppedOnEditor(const std::vector<std::string>& paths) {
  const WindowState& state = form_.State();
  if (paths.empty() || state.locked) return;
  if (state.Busy()) {
    form_.Log("A batch is running: drop the file again when it has finished");
    return;
  }
  if (paths.size() > 1) {
    form_.Log("Drop one file on the editor to open it; " + std::to_string(paths.size()) +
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
