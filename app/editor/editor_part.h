// The Edit Text tab and the document it shows: New, Open, Save, Save As and
// Close File with their questions, the showing of a large document, and the
// editor's view (the find bar, word wrap, zoom, Go to Line, the cursor's
// place in the status bar).
//
// Nothing the user typed is dropped without a question: New, Open, Close File
// and closing the window ask whether to save a changed document first. A
// document is written only under a password typed twice in this run or one
// that opened it cleanly, and under another password than the one it was
// opened or saved with only when the user agrees.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/common/window_state.h"
#include "containers/passwords/password_verifier.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quillbox::app {

struct CommandRow;
class EditorServices;
class TFindBar;
class WorkerHost;

class TEditorPart : public QObject {
 public:
  TEditorPart(EditorServices& form, QObject* parent);

  // The tab, made for the window to place; the cursor's place, for its
  // status bar.
  QWidget* TabSheetEdit;
  QWidget* Panel2;
  QPushButton* btnNew;
  QPushButton* btnOpenEditor;
  QPushButton* btnSaveEditor;
  QPlainTextEdit* MemoEditor;
  TFindBar* FindBar;
  QLabel* StatusCursor;  // "Ln 12, Col 5", right of the status line

  // The rows of the editor's commands, bound to this part.
  std::vector<CommandRow> Commands();
  // Runs `act` on the editor (undo, the clipboard, select all), where
  // typing then goes on.
  void ActOnText(void (QPlainTextEdit::*act)());

  // The document.
  std::string EditorText();  // UTF-8, lines separated by LF
  // Replaces the editor's text and leaves it unmodified; a large text shows
  // a slice at a time.
  void SetEditorText(const std::string& text);
  void SetModified(bool modified);
  // See LockServices::TakeEditorContent.
  std::vector<std::uint8_t> TakeContent();
  void RestoreContent(const std::vector<std::uint8_t>& content);
  bool Modified() const;
  // See LockServices::DocumentPassword.
  containers::PasswordVerifier& DocumentPassword() { return documentPassword_; }
  std::string CurrentFileName() const { return currentFileName_; }
  // The title from `name` and the modified flag; `name`, when not empty,
  // becomes the current file name.
  void UpdateTitle(const std::string& name);
  void MemoEditorChange();

  // The commands.
  void btnNewClick();
  void btnOpenEditorClick();
  void btnSaveEditorClick();
  void MenuSaveAsClick();
  void MenuCloseFileClick();
  // The save question; Cancel (or a save that did not happen after Yes)
  // ends the command that asked, silently.
  void AskSaveChanges();
  void SaveWithDialog();
  // The file the program was started with: a text file opens at once; a
  // document waits for its password. A path relative to the working folder
  // is taken, and shown, as the absolute path it names.
  void OpenAtStart(const std::string& path);
  // A file dropped on the editor: opened there, as Open would.
  void FileDroppedOnEditor(const std::vector<std::string>& paths);

  // The view. The keys work while the Edit Text tab shows; the commands that
  // change the text refuse while the editor is read-only, a batch runs or the
  // window is locked.
  void actFindClick();
  void actReplaceClick();
  void FindNextClick();
  void FindPreviousClick();
  void btnReplaceClick();
  void btnReplaceAllClick();
  void FindCloseClick();
  void SetWordWrap(bool wrap);
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  void GoToLineClick();
  void MemoEditorCursorMove();
  // The editor's controls as the window's state has them.
  void FollowState(const WindowState& state);
  // Shows the cursor's place only beside the editor.
  void ShowStatusCursor();
  // The editor font's size in points, and the range zoom keeps it in.
  double EditorFontSize() const;
  static constexpr double kMinFontSize = 6;
  static constexpr double kMaxFontSize = 48;

 private:
  void BuildTab();
  void BuildView();

  // The editor, the title and the current file change only when the text
  // is shown.
  void OpenIntoEditor(const std::string& chosen);
  class BusyOpening;
  void OpenWhenAsked(const std::string& path);
  void StartUntitled();
  // The question before Save As writes a name that Open does not take.
  bool MayTakeTheName(const std::string& path);
  // Logs "File not saved" and then `why`: the file, the reason and the way
  // forward.
  void NotSaved(const std::string& why);
  // After a text file was saved as a document beside it.
  void OfferToDeleteThePlainText(const std::string& textFile);
  // The questions before the editor's text is sealed into `target`: another
  // file of that name (`renamed`: the save gave the name its document form
  // and nobody has yet agreed to replace it), a document that opened with
  // suspect text, a change of the document's password, and a password not
  // yet confirmed in this run.
  bool MayWriteDocument(const std::string& target, bool renamed);
  // True when `target` is not the open document, or the password field
  // holds the password it was opened or saved with, or the user agrees to
  // save it under the new one.
  bool PasswordKeptOrChangeAgreed(const std::string& target);
  void RememberDocumentPassword(const std::string& path, const std::string& password);
  void ForgetDocumentPassword();
  // SaveDocument with the questions above.
  void SaveCurrentDocument();
  // Saves the editor's text under CurrentFileName in its document form
  // (bare name + ".sec").
  void SaveDocument();
  // Seals the editor's text into exactly `target`; the editor then shows
  // `target`, unmodified. False, nothing written, when the editor is empty.
  bool WriteDocument(const std::string& target);

  // Runs `work` on a worker thread while the window's events go on: the
  // window is in `activity` meanwhile (the editor read-only, the commands
  // off) with a busy cursor. `work` reaches the window only through `host`,
  // whose log lines are passed on here once it ends; an error it raised is
  // raised here then. True when a close was asked for meanwhile (the window
  // then closes once the caller returns to the event loop).
  // `prepare`, when given, runs first on the window's thread, within the
  // activity.
  bool RunOffThread(Activity activity, WorkerHost& host, const std::function<void()>& work,
                    const std::function<void()>& prepare = nullptr);
  // The editor's raw text (U+2029 between lines, as EditorText starts from),
  // copied a piece at a time with the window's events let through between
  // pieces; the editor must be read-only meanwhile.
  QString CopyTextInPieces();
  static constexpr int kCopyPieceChars = 1 << 19;
  // Shows a large text: its first lines at once, then the rest a slice at a
  // time, letting events through between slices so that the window stays
  // responsive. The editor is read-only and the commands are off meanwhile
  // (as during a batch), and a close waits until the whole text shows.
  void ShowLargeText(const std::string& text);
  // Texts up to this size show at once; of larger ones, the first lines up
  // to about this size show first.
  static constexpr std::size_t kEditorSliceBytes = std::size_t{1} << 17;

  void SetFindBarOpen(bool open);
  // Whether the editor's keys may act: its tab shows and the window is open.
  bool EditorShown() const;
  // Whether a command may change the text; when not, the find bar says why.
  bool MayChangeText();
  void FindFromKey(bool backward);
  void SetEditorFontSize(double points);

  EditorServices& form_;
  std::string currentFileName_;
  QString title_;              // the last title UpdateTitle made
  std::string unsavedChoice_;  // see SaveWithDialog
  // A document that opened with text that did not decode cleanly.
  std::string suspectDocument_;
  // The password the open document was opened or last saved with, as a
  // verifier (never the text), and that document's path; empty for a new
  // document, a text file, or one shown although it did not decode cleanly.
  containers::PasswordVerifier documentPassword_;
  std::string documentPasswordFor_;
  // The lock holds the editor's text sealed, with unsaved changes in it: the
  // editor is empty, but closing still asks about them.
  bool sealedChanges_ = false;
  double editorFontSize_ = 0;  // the size Ctrl+0 goes back to
  // A close was asked for during the last open or save: nothing more is
  // asked before the window closes.
  bool closing_ = false;
};

}  // namespace quillbox::app
