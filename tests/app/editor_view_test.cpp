// The editor's view driven through the window: the find and replace bar and
// its keys, word wrap, zoom, Go to Line, the cursor's place in the status bar,
// and a document of 50 MB through Open and Save.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstdlib>

#include "app/editor/find_bar.h"
#include "app/lock/lock_panel.h"
#include "containers/format/document_text.h"
#include "containers/format/sealing.h"
#include "platform/file_stream.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

namespace {

QPair<int, int> Selection(Window& w) {
  const QTextCursor cursor = w[MemoEditor]->textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd()};
}

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(target, key, modifiers);
}

// Opens the bar with Ctrl+F (Ctrl+H for `replace`) and types the term.
TFindBar& OpenBar(Window& w, const QString& term, bool replace = false) {
  Press(w[MemoEditor], replace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
  TFindBar& bar = *w[FindBar];
  bar.edFind->clear();
  QTest::keyClicks(bar.edFind, term);
  return bar;
}

void SetCursor(Window& w, int position) {
  QTextCursor cursor = w[MemoEditor]->textCursor();
  cursor.setPosition(position);
  w[MemoEditor]->setTextCursor(cursor);
}

// A document sealed with the container code, as the window would save it.
void WriteSealedDocument(const std::string& path, const std::string& text,
                         const std::string& password) {
  quillbox::platform::MemoryStream plain;
  quillbox::containers::WriteDocumentPlaintext(text, plain);
  quillbox::platform::MemoryStream sealed;
  quillbox::cipher::TRijndael cipher;
  quillbox::containers::SealToBuffer(cipher, sealed, password, plain);
  quillbox::platform::FileStream file(path, quillbox::platform::FileMode::Create);
  file.Write(sealed.Data(), sealed.Size());
}

// A document's text as the container code reads it.
std::string ReadSealedDocument(const std::string& path, const std::string& password) {
  quillbox::platform::MemoryStream sealed;
  {
    quillbox::platform::FileStream file(path, quillbox::platform::FileMode::Read);
    sealed.Reserve(file.Size());
    sealed.CopyFrom(file, file.Size());
  }
  quillbox::cipher::TRijndael cipher;
  quillbox::platform::MemoryStream plain;
  quillbox::containers::OpenFromBuffer(cipher, sealed, password, plain);
  return quillbox::containers::NormaliseLineBreaks(
      quillbox::containers::DecodeDocumentPlaintext(plain.Data(), plain.Size()).text);
}

bool SlowTestsEnabled() {
  const char* value = std::getenv("QUILLBOX_SLOW_TESTS");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace

class EditorViewTest : public QObject {
  Q_OBJECT

 private slots:
  void findSteps_data();
  void findSteps();
  void findOptions_data();
  void findOptions();
  void invalidExpressionIsReportedNotSearched();
  void openingTakesTheSelectionAndEscapeReturnsToTheText();
  void findNextWithTheBarClosed();
  void replaceOneThenTheNext();
  void replaceAll_data();
  void replaceAll();
  void replaceRefusedWhileTheTextMayNotChange_data();
  void replaceRefusedWhileTheTextMayNotChange();
  void wordWrapToggles();
  void zoomStaysWithinBounds();
  void lineAndColumn_data();
  void lineAndColumn();
  void cursorPlaceIsFreshAfterAnOpen();
  void statusCursorOnlyBesideTheEditor();
  void goToLine_data();
  void goToLine();
  void bigDocumentOpensAndSavesWhole_data();
  void bigDocumentOpensAndSavesWhole();
  void bigDocumentKeepsTheWindowResponsive_data();
  void bigDocumentKeepsTheWindowResponsive();
  void bigSaveKeepsTheWindowResponsive_data();
  void bigSaveKeepsTheWindowResponsive();
  void saveCopiesCharactersBeyondTheBmpWhole();
  void busyStatusSaysWhatRunsAndGoesWhenDone();
};

// Each step is a key and the selection it leaves; "w" marks a step that
// wrapped around the document.
void EditorViewTest::findSteps_data() {
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<QList<int>>("starts");
  QTest::addColumn<QString>("wrapped");  // one letter per step: w wrapped, - not
  QTest::newRow("Enter forward, wrapping to the start")
      << QStringList{"Enter", "Enter", "Enter", "Enter"} << QList<int>{0, 8, 18, 0} << "---w";
  QTest::newRow("Shift+Enter backward, wrapping to the end")
      << QStringList{"Shift+Enter", "Shift+Enter", "Shift+Enter"} << QList<int>{18, 8, 0} << "w--";
  QTest::newRow("F3 and Shift+F3 from the editor")
      << QStringList{"F3", "F3", "Shift+F3", "Shift+F3", "Shift+F3"} << QList<int>{0, 8, 0, 18, 8}
      << "---w-";
  QTest::newRow("the buttons") << QStringList{"Next", "Previous", "Previous"}
                               << QList<int>{0, 18, 8} << "-w-";
}

void EditorViewTest::findSteps() {
  QFETCH(QStringList, keys);
  QFETCH(QList<int>, starts);
  QFETCH(QString, wrapped);
  Window w;
  w->SetEditorText("one two one three one");
  TFindBar& bar = OpenBar(w, "one");
  for (int i = 0; i < keys.size(); ++i) {
    const QString& key = keys[i];
    if (key == "Enter") Press(bar.edFind, Qt::Key_Return);
    if (key == "Shift+Enter") Press(bar.edFind, Qt::Key_Return, Qt::ShiftModifier);
    if (key == "F3") Press(w[MemoEditor], Qt::Key_F3);
    if (key == "Shift+F3") Press(w[MemoEditor], Qt::Key_F3, Qt::ShiftModifier);
    if (key == "Next") QTest::mouseClick(bar.btnFindNext, Qt::LeftButton);
    if (key == "Previous") QTest::mouseClick(bar.btnFindPrevious, Qt::LeftButton);
    QCOMPARE(Selection(w), qMakePair(starts[i], starts[i] + 3));
    QCOMPARE(bar.Status().startsWith("Wrapped"), wrapped[i] == 'w');
  }
  QCOMPARE(w.EditorText(), QString("one two one three one"));
}

void EditorViewTest::findOptions_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("term");
  QTest::addColumn<QString>("options");  // c: match case, w: whole word, r: expression
  QTest::addColumn<QList<int>>("starts");
  QTest::addColumn<int>("length");  // of every match
  QTest::newRow("any case") << "Cat cat CAT"
                            << "cat"
                            << "" << QList<int>{0, 4, 8} << 3;
  QTest::newRow("match case") << "Cat cat CAT"
                              << "cat"
                              << "c" << QList<int>{4} << 3;
  QTest::newRow("beyond ASCII, any case") << "Grüße GRÜSSE grüße"
                                          << "GRÜSSE"
                                          << "" << QList<int>{6} << 6;
  QTest::newRow("whole word") << "cat concat cats cat."
                              << "cat"
                              << "w" << QList<int>{0, 16} << 3;
  QTest::newRow("whole word, a term with punctuation") << "x (a) (a)b"
                                                       << "(a)"
                                                       << "w" << QList<int>{2} << 3;
  QTest::newRow("a plain term is not an expression") << "a.b axb"
                                                     << "a.b"
                                                     << "" << QList<int>{0} << 3;
  QTest::newRow("expression") << "a1 b2 c3"
                              << "[a-z]\\d"
                              << "r" << QList<int>{0, 3, 6} << 2;
  QTest::newRow("expression, match case") << "Ab ab"
                                          << "a."
                                          << "rc" << QList<int>{3} << 2;
  QTest::newRow("expression, whole word") << "foo foobar barfoo foo"
                                          << "fo+"
                                          << "rw" << QList<int>{0, 18} << 3;
  QTest::newRow("expression anchored to each line") << "ab\nab ab\nab"
                                                    << "^ab"
                                                    << "r" << QList<int>{0, 3, 9} << 2;
  QTest::newRow("not found") << "abc"
                             << "x"
                             << "" << QList<int>{} << 0;
}

// Every match in order, once round: Next until the search wraps.
void EditorViewTest::findOptions() {
  QFETCH(QString, text);
  QFETCH(QString, term);
  QFETCH(QString, options);
  QFETCH(QList<int>, starts);
  QFETCH(int, length);
  Window w;
  w->SetEditorText(text.toStdString());
  TFindBar& bar = OpenBar(w, term);
  bar.chkMatchCase->setChecked(options.contains('c'));
  bar.chkWholeWord->setChecked(options.contains('w'));
  bar.chkRegularExpression->setChecked(options.contains('r'));
  QList<int> found;
  for (int i = 0; i <= starts.size(); ++i) {
    Press(bar.edFind, Qt::Key_Return);
    if (bar.Status() == "Not found" || bar.Status().startsWith("Wrapped")) break;
    found << Selection(w).first;
    QCOMPARE(Selection(w).second - Selection(w).first, length);
  }
  QCOMPARE(found, starts);
  QCOMPARE(bar.Status(), QString(starts.isEmpty() ? "Not found" : "Wrapped around to the start"));
}

void EditorViewTest::invalidExpressionIsReportedNotSearched() {
  Window w;
  w->SetEditorText("f(x) = (y");
  TFindBar& bar = OpenBar(w, "(y", true);
  bar.chkRegularExpression->setChecked(true);
  SetCursor(w, 2);
  Press(bar.edFind, Qt::Key_Return);
  QVERIFY2(bar.Status().startsWith("Invalid regular expression: "), qPrintable(bar.Status()));
  QCOMPARE(Selection(w), qMakePair(2, 2));
  bar.edReplace->setText("z");
  QTest::mouseClick(bar.btnReplaceAll, Qt::LeftButton);
  QTest::mouseClick(bar.btnReplace, Qt::LeftButton);
  QVERIFY(bar.Status().startsWith("Invalid regular expression: "));
  QCOMPARE(w.EditorText(), QString("f(x) = (y"));
  // As plain text the same term is found.
  bar.chkRegularExpression->setChecked(false);
  Press(bar.edFind, Qt::Key_Return);
  QCOMPARE(Selection(w), qMakePair(7, 9));
}

void EditorViewTest::openingTakesTheSelectionAndEscapeReturnsToTheText() {
  Window w;
  w->SetEditorText("alpha beta\ngamma");
  w[MemoEditor]->setFocus();
  QTextCursor cursor = w[MemoEditor]->textCursor();
  cursor.setPosition(6);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  w[MemoEditor]->setTextCursor(cursor);
  QVERIFY(!w[FindBar]->isVisible());
  Press(w[MemoEditor], Qt::Key_F, Qt::ControlModifier);
  TFindBar& bar = *w[FindBar];
  QVERIFY(bar.isVisible());
  QVERIFY(!bar.ReplaceRow->isVisible());
  QCOMPARE(bar.Term(), QString("beta"));
  QTRY_VERIFY(bar.edFind->hasFocus());
  QCOMPARE(bar.edFind->selectedText(), QString("beta"));
  Press(bar.edFind, Qt::Key_Escape);
  QVERIFY(!bar.isVisible());
  QTRY_VERIFY(w[MemoEditor]->hasFocus());
  // A selection over a line break does not replace the term; Ctrl+H shows
  // the replace row, and Escape from the editor closes the bar too.
  w[MemoEditor]->selectAll();
  Press(w[MemoEditor], Qt::Key_H, Qt::ControlModifier);
  QCOMPARE(bar.Term(), QString("beta"));
  QVERIFY(bar.ReplaceRow->isVisible());
  w[MemoEditor]->setFocus();
  Press(w[MemoEditor], Qt::Key_Escape);
  QVERIFY(!bar.isVisible());
  QCOMPARE(w.EditorText(), QString("alpha beta\ngamma"));
}

void EditorViewTest::findNextWithTheBarClosed() {
  Window w;
  w->SetEditorText("red green red");
  w[MemoEditor]->setFocus();
  // Without a term F3 asks for one.
  Press(w[MemoEditor], Qt::Key_F3);
  QVERIFY(w[FindBar]->isVisible());
  QTest::keyClicks(w[edFind], "green");
  Press(w[edFind], Qt::Key_Escape);
  SetCursor(w, 0);
  Press(w[MemoEditor], Qt::Key_F3);
  QCOMPARE(Selection(w), qMakePair(4, 9));
  QVERIFY(!w[FindBar]->isVisible());
  // A search that finds nothing opens the bar to say so.
  w[edFind]->setText("blue");
  Press(w[MemoEditor], Qt::Key_F3);
  QVERIFY(w[FindBar]->isVisible());
  QCOMPARE(w[FindBar]->Status(), QString("Not found"));
  QCOMPARE(Selection(w), qMakePair(4, 9));
}

void EditorViewTest::replaceOneThenTheNext() {
  Window w;
  w->SetEditorText("cat cat cat");
  TFindBar& bar = OpenBar(w, "cat", true);
  bar.edReplace->setText("dog");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  // Nothing selected yet: the first press only finds.
  QTest::mouseClick(bar.btnReplace, Qt::LeftButton);
  QCOMPARE(w.EditorText(), QString("cat cat cat"));
  QCOMPARE(Selection(w), qMakePair(0, 3));
  QTest::mouseClick(bar.btnReplace, Qt::LeftButton);
  QCOMPARE(w.EditorText(), QString("dog cat cat"));
  QCOMPARE(Selection(w), qMakePair(4, 7));
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));
  // Enter in the replace field replaces too.
  Press(bar.edReplace, Qt::Key_Return);
  QCOMPARE(w.EditorText(), QString("dog dog cat"));
  // A selection that is not a match is not replaced.
  QTextCursor cursor = w[MemoEditor]->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  w[MemoEditor]->setTextCursor(cursor);
  QTest::mouseClick(bar.btnReplace, Qt::LeftButton);
  QCOMPARE(w.EditorText(), QString("dog dog cat"));
  QCOMPARE(Selection(w), qMakePair(8, 11));
}

void EditorViewTest::replaceAll_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("term");
  QTest::addColumn<bool>("expression");
  QTest::addColumn<QString>("replacement");
  QTest::addColumn<QString>("result");
  QTest::addColumn<QString>("status");
  QTest::newRow("plain") << "a-b-c-d"
                         << "-" << false << "+"
                         << "a+b+c+d"
                         << "Replaced 3 matches";
  QTest::newRow("the replacement holds the term") << "x x"
                                                  << "x" << false << "xx"
                                                  << "xx xx"
                                                  << "Replaced 2 matches";
  QTest::newRow("a plain replacement is taken as typed") << "a.b"
                                                         << "." << false << "\\1\\n"
                                                         << "a\\1\\nb"
                                                         << "Replaced 1 match";
  QTest::newRow("captures") << "john@host mary@site"
                            << "(\\w+)@(\\w+)" << true << "\\2:\\1"
                            << "host:john site:mary"
                            << "Replaced 2 matches";
  QTest::newRow("empty matches at each line's start") << "ab\ncd\n"
                                                      << "^" << true << "> "
                                                      << "> ab\n> cd\n> "
                                                      << "Replaced 3 matches";
  QTest::newRow("line breaks and tabs put in") << "a,b"
                                               << "," << true << "\\n\\t\\\\"
                                               << "a\n\t\\b"
                                               << "Replaced 1 match";
  QTest::newRow("nothing matches") << "abc"
                                   << "z" << false << "y"
                                   << "abc"
                                   << "Not found";
}

void EditorViewTest::replaceAll() {
  QFETCH(QString, text);
  QFETCH(QString, term);
  QFETCH(bool, expression);
  QFETCH(QString, replacement);
  QFETCH(QString, result);
  QFETCH(QString, status);
  Window w;
  w->SetEditorText(text.toStdString());
  TFindBar& bar = OpenBar(w, term, true);
  bar.chkRegularExpression->setChecked(expression);
  bar.edReplace->setText(replacement);
  QTest::mouseClick(bar.btnReplaceAll, Qt::LeftButton);
  QCOMPARE(w.EditorText(), result);
  QCOMPARE(bar.Status(), status);
  const bool changed = result != text;
  QCOMPARE(w[MemoEditor]->document()->isModified(), changed);
  QCOMPARE(w.Title().endsWith("(modified)"), changed);
  // One undo takes every replacement back.
  w[MemoEditor]->undo();
  QCOMPARE(w.EditorText(), text);
  QVERIFY(!w[MemoEditor]->document()->isModified());
}

void EditorViewTest::replaceRefusedWhileTheTextMayNotChange_data() {
  QTest::addColumn<QString>("state");
  QTest::newRow("read-only editor") << "read-only";
  QTest::newRow("locked window") << "locked";
}

void EditorViewTest::replaceRefusedWhileTheTextMayNotChange() {
  QFETCH(QString, state);
  Window w;
  w.TypePassword("pw");
  w->SetEditorText("cat cat");
  TFindBar& bar = OpenBar(w, "cat", true);
  bar.edReplace->setText("dog");
  Press(bar.edFind, Qt::Key_Return);
  if (state == "read-only") w[MemoEditor]->setReadOnly(true);
  if (state == "locked") w->Lock("test");
  w->Editor().btnReplaceClick();
  w->Editor().btnReplaceAllClick();
  if (state == "locked") {
    // Locked, the text is sealed away; unlocked, it is back as it was.
    QCOMPARE(w.EditorText(), QString());
    w[edUnlockPassword]->setText("pw");
    w[btnUnlock]->click();
    QVERIFY(!w->Locked());
  }
  QCOMPARE(w.EditorText(), QString("cat cat"));
  QVERIFY(!w[MemoEditor]->document()->isModified());
}

void EditorViewTest::wordWrapToggles() {
  Window w;
  QVERIFY(w[mnuWordWrap]->isCheckable());
  QVERIFY(!w[mnuWordWrap]->isChecked());
  w->SetEditorText(QString("word ").repeated(300).toStdString());
  QTRY_VERIFY(w[MemoEditor]->horizontalScrollBar()->isVisible());
  w[mnuWordWrap]->trigger();
  QCOMPARE(w[MemoEditor]->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QTRY_VERIFY(!w[MemoEditor]->horizontalScrollBar()->isVisible());
  QVERIFY(w[MemoEditor]->document()->firstBlock().layout()->lineCount() > 1);
  w[mnuWordWrap]->trigger();
  QCOMPARE(w[MemoEditor]->lineWrapMode(), QPlainTextEdit::NoWrap);
  QTRY_VERIFY(w[MemoEditor]->horizontalScrollBar()->isVisible());
}

void EditorViewTest::zoomStaysWithinBounds() {
  Window w;
  QWidget* editor = w[MemoEditor];
  const double start = w->EditorFontSize();
  Press(editor, Qt::Key_Equal, Qt::ControlModifier);
  QCOMPARE(w->EditorFontSize(), start + 1);
  Press(editor, Qt::Key_Plus, Qt::ControlModifier);
  QCOMPARE(w->EditorFontSize(), start + 2);
  for (int i = 0; i < 100; ++i) Press(editor, Qt::Key_Equal, Qt::ControlModifier);
  QCOMPARE(w->EditorFontSize(), TMainForm::kMaxFontSize);
  for (int i = 0; i < 100; ++i) Press(editor, Qt::Key_Minus, Qt::ControlModifier);
  QCOMPARE(w->EditorFontSize(), TMainForm::kMinFontSize);
  Press(editor, Qt::Key_0, Qt::ControlModifier);
  QCOMPARE(w->EditorFontSize(), start);
  // The keys belong to the editor's tab.
  w[PageControl1]->setCurrentWidget(w[TabSheetLog]);
  Press(w[MemoLog], Qt::Key_Equal, Qt::ControlModifier);
  QCOMPARE(w->EditorFontSize(), start);
}

void EditorViewTest::lineAndColumn_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("shown");
  QTest::newRow("start") << "abc" << 0 << "Ln 1, Col 1";
  QTest::newRow("end of the first line") << "abc\ndef" << 3 << "Ln 1, Col 4";
  QTest::newRow("second line") << "abc\ndef" << 5 << "Ln 2, Col 2";
  QTest::newRow("a tab counts one") << "x\n\t\tab" << 5 << "Ln 2, Col 4";
  QTest::newRow("a character beyond 16 bits counts one")
      << QString("\U0001F600x") << 3 << "Ln 1, Col 3";
  QTest::newRow("empty last line") << "a\nb\n" << 4 << "Ln 3, Col 1";
}

void EditorViewTest::lineAndColumn() {
  QFETCH(QString, text);
  QFETCH(int, position);
  QFETCH(QString, shown);
  Window w;
  QCOMPARE(w[StatusCursor]->text(), QString("Ln 1, Col 1"));
  w->SetEditorText(text.toStdString());
  SetCursor(w, position);
  QCOMPARE(w[StatusCursor]->text(), shown);
}

// Opening a document puts the cursor at its start, and the status bar says
// so rather than where the cursor was in the text before.
void EditorViewTest::cursorPlaceIsFreshAfterAnOpen() {
  Window w;
  w.TypeText("twenty-six characters long");
  QCOMPARE(w[StatusCursor]->text(), QString("Ln 1, Col 27"));
  const std::string notes = w.Path("notes.txt");
  WriteAll(notes, "first\nsecond\n");
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{notes}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  QCOMPARE(w.EditorText(), QString("first\nsecond\n"));
  QCOMPARE(w[StatusCursor]->text(), QString("Ln 1, Col 1"));
}

void EditorViewTest::statusCursorOnlyBesideTheEditor() {
  Window w;
  w.TypePassword("pw");
  w.TypeText("ab\ncd");
  QVERIFY(w[StatusCursor]->isVisible());
  QCOMPARE(w[StatusCursor]->text(), QString("Ln 2, Col 3"));
  // Right of the log message, which keeps showing.
  w->Log("a message");
  QVERIFY(w[StatusLine]->isVisible());
  QVERIFY(w[StatusCursor]->geometry().left() >= w[StatusLine]->geometry().right());
  w[PageControl1]->setCurrentWidget(w[TabSheetLog]);
  QVERIFY(!w[StatusCursor]->isVisible());
  w[PageControl1]->setCurrentWidget(w[TabSheetEdit]);
  QVERIFY(w[StatusCursor]->isVisible());
  w->Lock("test");
  QVERIFY(!w[StatusCursor]->isVisible());
}

void EditorViewTest::goToLine_data() {
  QTest::addColumn<int>("answer");  // 0: cancelled
  QTest::addColumn<int>("line");    // where the cursor ends, from 1
  QTest::newRow("line 3") << 3 << 3;
  QTest::newRow("the last line") << 5 << 5;
  QTest::newRow("cancelled") << 0 << 2;
  QTest::newRow("beyond the last line") << 6 << 2;
  QTest::newRow("below 1") << -1 << 2;
}

void EditorViewTest::goToLine() {
  QFETCH(int, answer);
  QFETCH(int, line);
  Window w;
  w->SetEditorText("one\ntwo\nthree\nfour\nfive");
  SetCursor(w, 5);
  w.dialogs().lineAnswers.push_back(answer == 0 ? std::nullopt : std::optional<int>(answer));
  Press(w[MemoEditor], Qt::Key_G, Qt::ControlModifier);
  const auto asked = w.dialogs().Of("line");
  QCOMPARE(asked.size(), 1u);
  QCOMPARE(asked[0].lineCurrent, 2);
  QCOMPARE(asked[0].lineMax, 5);
  const QTextCursor cursor = w[MemoEditor]->textCursor();
  QCOMPARE(cursor.blockNumber() + 1, line);
  QCOMPARE(cursor.positionInBlock(), line == 2 ? 1 : 0);
  QCOMPARE(w[StatusCursor]->text(),
           QString("Ln %1, Col %2").arg(line).arg(cursor.positionInBlock() + 1));
  // Not from another tab.
  w[PageControl1]->setCurrentWidget(w[TabSheetLog]);
  Press(w[MemoLog], Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(w.dialogs().Of("line").size(), 1u);
}

void EditorViewTest::bigDocumentOpensAndSavesWhole_data() {
  QTest::addColumn<int>("megabytes");
  QTest::newRow("2 MB") << 2;
  QTest::newRow("50 MB") << 50;
}

// Sealed with the container code, opened and saved through the window; the
// text comes back whole, character for character.
void EditorViewTest::bigDocumentOpensAndSavesWhole() {
  QFETCH(int, megabytes);
  if (megabytes > 2 && !SlowTestsEnabled()) QSKIP("50 MB document; set QUILLBOX_SLOW_TESTS=1");
  const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
  std::string text;
  text.reserve(size + 64);
  for (int line = 1; text.size() < size; ++line) {
    text += std::to_string(line) + "\tgrüße, naïve façade \xE2\x82\xAC " +
            std::string(static_cast<std::size_t>(line % 97), 'x') + "\n";
  }
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  Window w;
  const std::string path = w.Path("big.sec");
  WriteSealedDocument(path, text, "pw");
  w.TypePassword("pw");
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  QCOMPARE(w.Title(), "Quillbox L V1.0 - " + Q(path) + " (not modified) ");
  QCOMPARE(w[MemoEditor]->document()->blockCount(), lines);
  QVERIFY(w->EditorText() == text);
  // Showing the document is no step that Undo could take back.
  QVERIFY(!w[MemoEditor]->document()->isUndoAvailable());
  QVERIFY(!w->Busy() && !w[MemoEditor]->isReadOnly() && w[btnNew]->isEnabled());
  Press(w[MemoEditor], Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(w[StatusCursor]->text(), QString("Ln %1, Col 1").arg(lines));
  QCOMPARE(w[MemoEditor]->verticalScrollBar()->value(),
           w[MemoEditor]->verticalScrollBar()->maximum());
  w.TypeText("end");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(w.dialogs().Of("error").empty());
  QVERIFY(!w[MemoEditor]->document()->isModified());
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  QVERIFY(w.EditorText().isEmpty());
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  QVERIFY(w->EditorText() == text + "end");
}

// The lines of a large document: a few MB, so that reading and writing it
// take many turns of the window's event loop.
std::string LargeText() {
  std::string text;
  for (int line = 1; text.size() < 3 * 1000 * 1000; ++line) {
    text += "line " + std::to_string(line) + "\n";
  }
  return text;
}

// A large document is read, decrypted and decoded off the window's thread,
// then shown a slice at a time with the window's events running in between;
// meanwhile nothing can change the text or start a command. A close during
// the read closes once it ends, without showing the text; one while the text
// shows waits until it shows whole; a lock is safe at any time (the open has
// its own copy of the password, and the field clears at once).
void EditorViewTest::bigDocumentKeepsTheWindowResponsive_data() {
  QTest::addColumn<bool>("lock");          // else close
  QTest::addColumn<bool>("whileShowing");  // else while the file is read
  QTest::newRow("close while read") << false << false;
  QTest::newRow("close while shown") << false << true;
  QTest::newRow("lock while read") << true << false;
}

void EditorViewTest::bigDocumentKeepsTheWindowResponsive() {
  QFETCH(bool, lock);
  QFETCH(bool, whileShowing);
  const std::string text = LargeText();
  Window w;
  w.form().show();
  const std::string path = w.Path("big.sec");
  WriteSealedDocument(path, text, "pw");
  w.TypePassword("pw");
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  int ticks = 0;
  int shownBlocks = -1;
  bool heldBack = false;
  QString titleMidway;
  // Turns whenever the open lets events through; acts once, in the phase
  // the row asks for (the editor starts empty: one block).
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!w->Busy()) return;
    ++ticks;
    const int blocks = w[MemoEditor]->document()->blockCount();
    if (shownBlocks >= 0 || (blocks > 1) != whileShowing) return;
    shownBlocks = blocks;
    titleMidway = w.Title();
    heldBack = w[MemoEditor]->isReadOnly() && !w[btnNew]->isEnabled() &&
               !w[btnOpenEditor]->isEnabled() && !w[btnSaveEditor]->isEnabled() &&
               !w[btnEncrypt]->isEnabled();
    if (lock) {
      w[mnuLock]->trigger();
      // The password is no longer needed: it goes at once.
      QVERIFY(w[pwEdit]->text().isEmpty());
    } else {
      QTest::mouseClick(w[btnExit], Qt::LeftButton);
    }
  });
  ticker.start();
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  ticker.stop();
  QVERIFY(ticks > 1);
  QVERIFY(shownBlocks > 0);
  QVERIFY(heldBack);
  // The title names the document on its way in, never "(modified)".
  QCOMPARE(titleMidway, "Quillbox L V1.0 - " + Q(path) + " (opening\u2026)");
  if (!lock && !whileShowing) {
    QVERIFY(w.LogMessages().contains("Closing once the document is read"));
    QVERIFY(w.EditorText().isEmpty());
    QVERIFY(!w.LogMessages().contains("Opened " + Q(path)));
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(w.dialogs().Of("yesnocancel").empty());
    return;
  }
  QVERIFY(shownBlocks < w[MemoEditor]->document()->blockCount());
  QVERIFY(w->EditorText() == text);
  if (lock) {
    QVERIFY(w->Locked() && w[pwEdit]->text().isEmpty());
    QVERIFY(!w[btnNew]->isEnabled());
    w[edUnlockPassword]->setText("pw");
    w[btnUnlock]->click();
    QVERIFY(!w->Locked());
    QCOMPARE(w[pwEdit]->text(), QString("pw"));
    QVERIFY(w[btnNew]->isEnabled() && !w[MemoEditor]->isReadOnly());
    return;
  }
  QVERIFY(w.LogMessages().contains("Closing once the document is open"));
  QTRY_VERIFY(!w->isVisible());
  QVERIFY(w.dialogs().Of("yesnocancel").empty());
}

// A large document is sealed and written off the window's thread: the events
// go on, the text cannot change and no command starts meanwhile, and the
// document counts as saved only once it is on the disk. A close meanwhile
// waits for the file to be complete; a lock is safe (the save has its own
// copy of the password).
void EditorViewTest::bigSaveKeepsTheWindowResponsive_data() {
  QTest::addColumn<bool>("lock");  // else close
  QTest::newRow("close meanwhile") << false;
  QTest::newRow("lock meanwhile") << true;
}

void EditorViewTest::bigSaveKeepsTheWindowResponsive() {
  QFETCH(bool, lock);
  const std::string text = LargeText();
  Window w;
  w.form().show();
  const std::string path = w.Path("big.sec");
  WriteSealedDocument(path, text, "pw");
  w.TypePassword("pw");
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  w.TypeText("end");
  int ticks = 0;
  bool heldBack = false;
  bool acted = false;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!w->Busy()) return;
    ++ticks;
    if (acted) return;
    acted = true;
    heldBack = w[MemoEditor]->isReadOnly() && !w[btnSaveEditor]->isEnabled() &&
               !w[btnNew]->isEnabled() && !w[btnEncrypt]->isEnabled() &&
               w[MemoEditor]->document()->isModified() && w.Title().endsWith("(modified)");
    // Typing goes nowhere.
    QTest::keyClicks(w[MemoEditor], "typed meanwhile");
    if (lock) {
      w[mnuLock]->trigger();
      QVERIFY(w[pwEdit]->text().isEmpty());
    } else {
      QTest::mouseClick(w[btnExit], Qt::LeftButton);
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
  });
  ticker.start();
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  ticker.stop();
  QVERIFY(ticks > 1);
  QVERIFY(heldBack);
  QVERIFY(w.dialogs().Of("error").empty());
  QVERIFY(ReadSealedDocument(path, "pw") == text + "end");
  QVERIFY(w->EditorText() == text + "end");
  QVERIFY(!w[MemoEditor]->document()->isModified());
  if (lock) {
    QVERIFY(w->Locked() && w[pwEdit]->text().isEmpty());
    return;
  }
  QVERIFY(w.LogMessages().contains("Closing once the document is saved"));
  QTRY_VERIFY(!w->isVisible());
  QVERIFY(w.dialogs().Of("yesnocancel").empty());
}

// A save copies the text out of the editor a piece at a time: a character
// beyond the BMP (two UTF-16 units) at a piece's edge is neither lost nor
// doubled. After the leading "a" every such character starts at an odd
// place, so any even piece size meets one at its edge.
void EditorViewTest::saveCopiesCharactersBeyondTheBmpWhole() {
  std::string text = "a";
  for (int i = 0; i < 400 * 1000; ++i) text += "\U0001F600";
  Window w;
  w->SetEditorText(text);
  w.TypePassword("pw");
  w.ConfirmPassword("pw");
  const std::string path = w.Path("faces.sec");
  w.dialogs().saveChoices.push_back(path);
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  QVERIFY(w.dialogs().Of("error").empty());
  QVERIFY(ReadSealedDocument(path, "pw") == text);
}

// While a large document opens and while it saves, the status line says
// which (with the share shown so far while it shows), the title names the
// document being opened, and the cursor's place of a text on its way in or
// out is not shown; once done, each is what is true again.
void EditorViewTest::busyStatusSaysWhatRunsAndGoesWhenDone() {
  const std::string text = LargeText();
  Window w;
  w.form().show();
  const std::string path = w.Path("big.sec");
  WriteSealedDocument(path, text, "pw");
  w.TypePassword("pw");
  w.TypeText("before");
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{path}, {}});
  struct Seen {
    QSet<QString> status, titles;
    bool cursorShown = false;
    int progress = -1;  // the highest share seen while the text shows
  } reading, showing, saving;
  QProgressBar* bar = w[StatusLine]->findChild<QProgressBar*>("StatusProgress");
  QVERIFY(bar != nullptr);
  QTimer ticker;
  ticker.setInterval(0);
  Seen* now = &reading;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!w->Busy()) return;
    if (now != &saving) now = w[MemoEditor]->document()->blockCount() > 1 ? &showing : &reading;
    now->status << w.Status();
    now->titles << w.Title();
    now->cursorShown |= w[StatusCursor]->isVisible();
    if (now == &showing) now->progress = std::max(now->progress, bar->value());
  });
  ticker.start();
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  const QString opening = QString("Opening big.sec") + QChar(0x2026);
  QCOMPARE(reading.status, QSet<QString>{opening});
  QCOMPARE(showing.status, QSet<QString>{opening});
  const QString openingTitle = "Quillbox L V1.0 - " + Q(path) + " (opening" + QChar(0x2026) + ")";
  QCOMPARE(reading.titles + showing.titles, QSet<QString>{openingTitle});
  QVERIFY(!reading.cursorShown && !showing.cursorShown);
  QVERIFY(showing.progress > 0);
  QCOMPARE(w.Status(), "Opened " + Q(path));
  QVERIFY(!bar->isVisible());
  QVERIFY(w[StatusCursor]->isVisible());

  now = &saving;
  w.TypeText("end");
  QTest::mouseClick(w[btnSaveEditor], Qt::LeftButton);
  ticker.stop();
  QCOMPARE(saving.status, QSet<QString>{QString("Saving big.sec") + QChar(0x2026)});
  QVERIFY(!saving.cursorShown);
  QCOMPARE(w.Status(), "File saved as " + Q(path));
  QVERIFY(!bar->isVisible());
  QVERIFY(w[StatusCursor]->isVisible());
}

QTEST_MAIN(EditorViewTest)
#include "editor_view_test.moc"
