// Opening and saving a large document without freezing the window: reading,
// decrypting and decoding (or sealing and writing) run on a worker thread
// while the window's events go on. A large text shows its first lines at once
// and the rest by slices of whole lines between the window's events; the
// document it replaces is freed on a worker thread.
#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <memory>

#include "app/common/off_thread.h"
#include "app/common/status_line.h"
#include "app/editor/editor_part.h"
#include "app/editor/editor_services.h"
#include "app/editor/worker_host.h"
#include "platform/secure_zero.h"

namespace quillbox::app {
namespace {

// The end of the slice that starts at `begin`: just after the first line
// break at or beyond `begin + size`, or the end of the text. Slices of whole
// lines never split a character's bytes.
std::size_t SliceEnd(const std::string& text, std::size_t begin, std::size_t size) {
  if (text.size() - begin <= size) return text.size();
  const std::size_t lineBreak = text.find('\n', begin + size);
  return lineBreak == std::string::npos ? text.size() : lineBreak + 1;
}

// What a new document takes over from the one the editor shows, so that the
// editor looks and behaves the same with it.
struct DocumentLook {
  explicit DocumentLook(const QPlainTextEdit& editor)
      : font(editor.document()->defaultFont()),
        option(editor.document()->defaultTextOption()),
        margin(editor.document()->documentMargin()),
        cursorMove(editor.document()->defaultCursorMoveStyle()) {}
  QFont font;
  QTextOption option;
  qreal margin;
  Qt::CursorMoveStyle cursorMove;
};

// A document holding `text`, laid out for the plain-text editor, without undo
// history, as showing a document is no step to undo.
std::unique_ptr<QTextDocument> BuildDocument(const char* text, std::size_t size,
                                             const DocumentLook& look) {
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  document->setDefaultFont(look.font);
  document->setDefaultTextOption(look.option);
  document->setDocumentMargin(look.margin);
  document->setDefaultCursorMoveStyle(look.cursorMove);
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setPlainText(QString::fromUtf8(text, static_cast<qsizetype>(size)));
  return document;
}

// Lets the window's events run between two slices of work that must be done
// on the window's thread, on the editor's own document.
void LetWindowEventsThrough() {
  QCoreApplication::processEvents();
}

// Frees documents the editor no longer shows on a worker thread: freeing a
// large one (its blocks wiped as they go) would hold the window's events for
// a noticeable time. They are gone when this returns.
void DisposeDocuments(std::vector<std::unique_ptr<QTextDocument>> documents) {
  for (const auto& document : documents) {
    // Without a thread of its own a document may go on any thread.
    document->moveToThread(nullptr);
  }
  RunWhileEventsGoOn([&] { documents.clear(); });
}

}  // namespace

bool TEditorPart::RunOffThread(Activity activity, WorkerHost& host,
                               const std::function<void()>& work,
                               const std::function<void()>& prepare) {
  std::exception_ptr failure;
  {
    struct WorkEnd {
      TEditorPart& part;
      ~WorkEnd() {
        QApplication::restoreOverrideCursor();
        part.closing_ = part.form_.State().closeWhenIdle;
        part.form_.EndActivity();
      }
    };
    form_.BeginActivity(activity);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const WorkEnd end{*this};
    if (prepare) prepare();
    try {
      RunWhileEventsGoOn(work);
    } catch (...) {
      // Raised once the activity has ended and the host has passed on what
      // the worker said.
      failure = std::current_exception();
    }
  }
  host.PassOn(form_);
  if (failure) std::rethrow_exception(failure);
  return closing_;
}

void TEditorPart::ShowLargeText(const std::string& text) {
  TStatusLine& status = form_.StatusLine();
  // An open has said what it opens already; the text shown again after an
  // unlock gets a line of its own, which goes when it has shown.
  const bool ownLine = !status.Busy();
  struct LoadEnd {
    TEditorPart& part;
    bool ownLine;
    ~LoadEnd() {
      part.MemoEditor->document()->setUndoRedoEnabled(true);
      QApplication::restoreOverrideCursor();
      if (ownLine) part.form_.StatusLine().EndBusy();
      part.form_.EndActivity();
    }
  };
  const LoadEnd end{*this, ownLine};
  form_.BeginActivity(Activity::Loading);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  if (ownLine) status.SetBusy(QString("Showing the text") + QChar(0x2026));
  status.SetProgress(0);
  // The editor keeps no document it no longer shows: it takes the next one
  // and hands back the one it showed.
  const auto show = [this](std::unique_ptr<QTextDocument> next) {
    std::unique_ptr<QTextDocument> shown(MemoEditor->document());
    shown->setParent(nullptr);
    next->setParent(MemoEditor);
    MemoEditor->setDocument(next.release());
    return shown;
  };
  // The first lines show at once in a document of their own; the editor lays
  // out only them when it takes it, where taking a whole document would lay
  // out every line at once on this thread. The rest follows by slices of
  // whole lines, each laid out as it comes, with the window's events let
  // through between them.
  std::size_t sliceEnd = SliceEnd(text, 0, kEditorSliceBytes);
  std::unique_ptr<QTextDocument> before =
      show(BuildDocument(text.data(), sliceEnd, DocumentLook(*MemoEditor)));
  std::vector<std::unique_ptr<QTextDocument>> done;
  try {
    QTextCursor atEnd(MemoEditor->document());
    while (sliceEnd < text.size()) {
      status.SetProgress(static_cast<int>(sliceEnd * 100 / text.size()));
      LetWindowEventsThrough();
      const std::size_t begin = sliceEnd;
      sliceEnd = SliceEnd(text, begin, kEditorSliceBytes);
      atEnd.movePosition(QTextCursor::End);
      atEnd.insertText(
          QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(sliceEnd - begin)));
    }
  } catch (...) {
    // Never the first lines alone as if they were the document.
    done.push_back(show(std::move(before)));
    DisposeDocuments(std::move(done));
    throw;
  }
  done.push_back(std::move(before));
  status.SetProgress(100);
  DisposeDocuments(std::move(done));
}

QString TEditorPart::CopyTextInPieces() {
  QTextDocument* document = MemoEditor->document();
  // Without the paragraph separator that ends every document.
  const int size = document->characterCount() - 1;
  QString raw;
  raw.reserve(size);
  QTextCursor piece(document);
  for (int begin = 0; begin < size;) {
    int end = std::min(size, begin + kCopyPieceChars);
    // A character beyond the BMP stays whole within one piece.
    if (end < size && document->characterAt(end - 1).isHighSurrogate()) ++end;
    piece.setPosition(begin);
    piece.setPosition(end, QTextCursor::KeepAnchor);
    raw += piece.selectedText();
    begin = end;
    if (begin < size) LetWindowEventsThrough();
  }
  return raw;
}

std::string TEditorPart::EditorText() {
  // The raw text keeps what the plain-text form would change (no-break
  // spaces, line separators); only the breaks between lines become LF.
  QString text = MemoEditor->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QChar('\n'));
  return text.toStdString();
}

void TEditorPart::SetEditorText(const std::string& text) {
  {
    const QSignalBlocker quiet(MemoEditor);
    if (text.size() <= kEditorSliceBytes) {
      MemoEditor->setPlainText(QString::fromStdString(text));
    } else {
      ShowLargeText(text);
    }
  }
  MemoEditor->document()->setModified(false);
  MemoEditorChange();
  // The cursor moved to the start unseen (the editor's signals were quiet).
  MemoEditorCursorMove();
}

void TEditorPart::SetModified(bool modified) {
  MemoEditor->document()->setModified(modified);
}

bool TEditorPart::Modified() const {
  return MemoEditor->document()->isModified();
}

namespace {

// The content's head: cursor anchor and position, the two scroll bars, the
// modified mark; then the text as EditorText gives it.
constexpr std::size_t kContentFields = 5;

void PutField(std::vector<std::uint8_t>& out, std::int64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::int64_t FieldAt(const std::vector<std::uint8_t>& in, std::size_t index) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{in[8 * index + i]} << (8 * i);
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::vector<std::uint8_t> TEditorPart::TakeContent() {
  std::vector<std::uint8_t> content;
  const QTextCursor cursor = MemoEditor->textCursor();
  PutField(content, cursor.anchor());
  PutField(content, cursor.position());
  PutField(content, MemoEditor->verticalScrollBar()->value());
  PutField(content, MemoEditor->horizontalScrollBar()->value());
  PutField(content, Modified() ? 1 : 0);
  sealedChanges_ = Modified();
  {
    std::string text = EditorText();
    content.insert(content.end(), text.begin(), text.end());
    platform::secure_zero(text);
  }
  // A new text resets the undo history; the blocks that held the text, its
  // layout and its history are wiped as they are freed. The title keeps the
  // document's name and mark while the window is locked.
  const QSignalBlocker quiet(MemoEditor);
  MemoEditor->setPlainText(QString());
  return content;
}

void TEditorPart::RestoreContent(const std::vector<std::uint8_t>& content) {
  if (content.size() < 8 * kContentFields) return;
  const std::int64_t anchor = FieldAt(content, 0), position = FieldAt(content, 1);
  const std::int64_t vertical = FieldAt(content, 2), horizontal = FieldAt(content, 3);
  const bool modified = FieldAt(content, 4) != 0;
  {
    std::string text(content.begin() + 8 * kContentFields, content.end());
    SetEditorText(text);
    platform::secure_zero(text);
  }
  QTextCursor cursor = MemoEditor->textCursor();
  cursor.setPosition(static_cast<int>(anchor));
  cursor.setPosition(static_cast<int>(position), QTextCursor::KeepAnchor);
  MemoEditor->setTextCursor(cursor);
  MemoEditor->verticalScrollBar()->setValue(static_cast<int>(vertical));
  MemoEditor->horizontalScrollBar()->setValue(static_cast<int>(horizontal));
  SetModified(modified);
  sealedChanges_ = false;
  MemoEditorChange();
  MemoEditorCursorMove();
}

}  // namespace quillbox::app
