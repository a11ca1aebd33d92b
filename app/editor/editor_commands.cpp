// The editor's commands: New, Open, Save, Save As and Close File, the save
// question, and the questions asked before a document is shown or written.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/common/explained_error.h"
#include "app/common/secret_clipboard.h"
#include "app/common/silent_abort.h"
#include "app/common/status_line.h"
#include "app/dialogs/dialogs.h"
#include "app/editor/editor_part.h"
#include "app/editor/editor_services.h"
#include "app/editor/worker_host.h"
#include "containers/files/file_steps.h"
#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "containers/session/session.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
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
// What a failed or declined save leaves, and where the person goes from there.
constexpr const char* kTextKept = "The text is still in the window";
// What a busy line ends with while its step runs.
const QChar kEllipsis(0x2026);

std::string TrimControls(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// A path as the person knows it: one given relative to the working folder
// (a start from a terminal) is shown, logged and saved under its absolute
// form, which stays right whatever folder a later dialog shows. Only the
// leading "./" goes: a ".." may pass through a link, and stays.
std::string Absolute(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (error || folder.empty()) return path;
  std::string relative = path;
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  if (folder.back() != '/') folder += '/';
  return folder + relative;
}

// The folder of `path` as it is shown: without the trailing "/" that
// FolderPart keeps, except for the root.
std::string ShownFolder(const std::string& path) {
  std::string folder = platform::FolderPart(path);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Why a save of `target` failed, in the person's terms where the system's
// error says something they can act on; otherwise the error's own words.
// `wasThere`: the document was opened or saved there before, so a missing
// folder has gone since.
std::string SaveFailureReason(const std::string& target, const std::exception& error,
                              bool wasThere) {
  const std::string folder = ShownFolder(target);
  if (!folder.empty() && !platform::DirectoryExists(folder)) {
    return "its folder " + folder + (wasThere ? " no longer exists" : " does not exist");
  }
  const auto* fileError = dynamic_cast<const platform::EFileError*>(&error);
  switch (fileError != nullptr ? fileError->ErrorNumber() : 0) {
    case EACCES:
    case EPERM:
      return "you may not write in its folder " + folder;
    case ENOSPC:
    case EDQUOT:
      return "the disk that holds " + folder + " is full";
    case EROFS:
      return "its folder " + folder + " is on a disk that is read-only";
    default:
      return error.what();
  }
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

// While a document opens, the status line says so (with how much of a large
// one shows, once it shows) and the title names it rather than the document
// still in the editor. Both go back to what is true when the open ends,
// however it ends: the opened document, or the one the editor kept.
class TEditorPart::BusyOpening {
 public:
  BusyOpening(TEditorPart& part, const std::string& path)
      : part_(part),
        message_(QString::fromStdString("Opening " + platform::FileNameOf(path)) + kEllipsis) {
    Show();
    part_.form_.SetTitle(QString::fromStdString(std::string("Quillbox L V") + platform::kVersion +
                                                " - " + path + " (opening") +
                         kEllipsis + ")");
  }
  ~BusyOpening() {
    part_.form_.StatusLine().EndBusy();
    // The last title UpdateTitle made: the opened document's, or, when the
    // open did not show its text, the one the editor had, mark and all (even
    // when a lock has emptied the editor meanwhile).
    part_.form_.SetTitle(part_.title_);
  }
  BusyOpening(const BusyOpening&) = delete;
  BusyOpening& operator=(const BusyOpening&) = delete;

  // The busy line again, where a question or a warning has replaced it.
  void Show() const { part_.form_.StatusLine().SetBusy(message_); }

 private:
  TEditorPart& part_;
  QString message_;
};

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
void TEditorPart::OpenIntoEditor(const std::string& chosen) {
  const std::string path = Absolute(chosen);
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
  const BusyOpening busy(*this, path);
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
                                                    "its bytes as text anyway?")) {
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
                                                   "probably wrong.\n\nShow the garbled text "
                                                   "anyway?"))) {
    // The document is still the one wanted: it opens once the right
    // password is typed.
    form_.WaitForPassword("open " + path, "Open", [this, path] { OpenWhenAsked(path); });
    return;
  }
  // The questions may have replaced the busy line; the text still has to
  // show.
  busy.Show();
  SetEditorText(opened->text);
  UpdateTitle(path);
  // The log keeps apart what opened as it was saved and what was only shown.
  if (opened->clean) {
    form_.Log("Opened " + path);
  } else if (!opened->notText.empty()) {
    form_.Log("Opened " + path +
              " although it is not plain text; Save will keep only what "
              "the editor shows, and leaves the file as it was");
  } else {
    form_.Log("Opened " + path +
              " although it did not decode as clean text: the password may "
              "be wrong, and Save asks before it writes over the file");
  }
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

void TEditorPart::OpenAtStart(const std::string& given) {
  const std::string path = Absolute(given);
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
  const BusyStatus busy(
      form_.StatusLine(),
      QString::fromStdString("Saving " + platform::FileNameOf(target)) + kEllipsis);
  try {
    RunOffThread(
        Activity::Saving, host,
        [&] {
          const platform::WipedText text(PlainText(raw));
          containers::Session writer(host);
          saved = writer.SaveDocument(target, text.value);
        },
        [&] { raw = CopyTextInPieces(); });
  } catch (const ESilentAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Whatever command asked for the save (Save, Close File, Exit), the box
    // and the log say that the save failed, why, and that the text is safe.
    const std::string failed = "Could not save " + target + ": " +
                               SaveFailureReason(target, e, target == documentPasswordFor_) + ".";
    const std::string next = std::string(kTextKept) + ": use Save As to save it somewhere else.";
    form_.Log(failed + " " + next);
    throw EExplained(failed + "\n\n" + next);
  }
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
  NotSaved("Nothing was written to " + path + ", as Open would not take its name. " + kTextKept +
           ": use Save As again and choose a name ending in .sec");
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
    NotSaved(target + " was left as it was, as you chose not to replace it. " + kTextKept +
             ": use Save As to save it under another name");
    return false;
  }
  if (!suspectDocument_.empty() && target == suspectDocument_ &&
      !form_.dialogs().AskYesNo("Quillbox L",
                                platform::FileNameOf(target) +
                                    " did not open as clean text, so the password may "
                                    "have been wrong.\nSave over it anyway?")) {
    NotSaved(target + " was left as it was, as it did not open as clean text. " + kTextKept +
             ": open the file again with the right password, or use Save As to keep this text "
             "under another name");
    return false;
  }
  if (!PasswordKeptOrChangeAgreed(target)) {
    NotSaved(target +
             " keeps the password it was opened or saved with, as you chose not to "
             "change it. " +
             kTextKept +
             ": type that password in the password field and save again, or save again and "
             "answer Yes to change it");
    return false;
  }
  return form_.PasswordConfirmed();
}

// "File not saved", then why and what to do about it.
void TEditorPart::NotSaved(const std::string& why) {
  form_.Log(kNotSaved);
  form_.Log(why);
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
  title_ = QString::fromStdString(std::string("Quillbox L V") + platform::kVersion + separator +
                                  name + suffix);
  form_.SetTitle(title_);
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
