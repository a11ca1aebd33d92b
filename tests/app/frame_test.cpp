// The main window's frame: its controls and menu, the title, the log and
// status line, the password check, the progress bar, the error guard,
// shortcuts and keyboard access, accessibility, the minimum size, closing,
// and the About window.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <map>

#include "app/about_form.h"
#include "app/batch/batch_part.h"
#include "app/batch/batch_progress.h"
#include "app/command_table.h"
#include "app/common/secret_clipboard.h"
#include "app/dialogs/password_dialog.h"
#include "app/lock/lock_part.h"
#include "window_fixture.h"

using namespace quillbox::app;
using namespace quillbox::app::testing;

// Drives the program's main window through Qt Test: the runner calls the slots in turn, and a slot
// with a partner ending in _data runs once for each row that the partner adds. Tests that need a
// window build their own, so widget state does not pass between them, while the clipboard is
// shared by the whole process. Controls are reached as w[Name] and the form's own methods through
// w->. Answers to questions and file choosers are scripted in w.dialogs() and must be queued
// before the key or click that leads to the dialog. What the window asked is read back from the
// same place afterwards.
class FrameTest : public QObject {
  Q_OBJECT

 private slots:
  void startState();
  void controls_data();
  void controls();
  void menuInOrder();
  void menusHoldEveryCommand();
  void menuAccessKeys();
  void keyboardReachesTheMenus();
  void tabKeysFromAnywhere_data();
  void tabKeysFromAnywhere();
  void editMenuActsOnTheEditor();
  void editorCommandsOnlyBesideTheEditor();
  void editorScrollBarsOnlyWhenTextOverflows_data();
  void editorScrollBarsOnlyWhenTextOverflows();
  void titleFollowsTheEditor();
  void logLines();
  void statusLineStaysAndFits();
  void passwordCheck_data();
  void passwordCheck();
  void passwordShowHide();
  void showProgress_data();
  void showProgress();
  void batchProgress_data();
  void batchProgress();
  void errorsAreBoxedAndTheWindowGoesOn();
  void shortcuts_data();
  void shortcuts();
  void aboutWindow();
  void dialogFilters_data();
  void dialogFilters();
  void closingAsksAboutChanges_data();
  void closingAsksAboutChanges();
  void everyControlIsNamedAndDescribed();
  void minimumSizeKeepsEveryControlVisible();
};

namespace {

// The caption as shown: "&" marks the access key and is not drawn.
QString Shown(const QString& caption) {
  // remove() edits the string in place, so it works on a copy of the caption. Each "&" goes, the
  // first and any later one, so "E&xit" becomes "Exit".
  return QString(caption).remove('&');
}

// Typed keys for w[...]: the template argument gives the type that comes back, so the result needs
// no cast. The string is the object name, which has to agree with the names that menuInOrder()
// lists.
constexpr Named<QMenu> MenuEdit{"MenuEdit"};
constexpr Named<QMenu> MenuView{"MenuView"};
constexpr Named<QAction> MenuUndo{"MenuUndo"};
constexpr Named<QAction> MenuRedo{"MenuRedo"};
constexpr Named<QAction> MenuCut{"MenuCut"};
constexpr Named<QAction> MenuCopy{"MenuCopy"};
constexpr Named<QAction> MenuPaste{"MenuPaste"};
constexpr Named<QAction> MenuSelectAll{"MenuSelectAll"};
constexpr Named<QAction> actFindNext{"actFindNext"};
constexpr Named<QAction> actGoToLine{"actGoToLine"};
constexpr Named<QAction> actZoomIn{"actZoomIn"};

}  // namespace

// Pins what a user finds before doing anything. Other tests lean on these values, such as the
// unmodified title and the first tab being in front.
void FrameTest::startState() {
  Window w;
  // The trailing blank belongs to the "not modified" title; the "(modified)" form has none, as
  // titleFollowsTheEditor() shows. The comparison is exact, so dropping the blank fails here.
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  QCOMPARE(w->CurrentFileName(), std::string("Untitled"));
  QCOMPARE(w[PageControl1]->currentIndex(), 0);
  // The bar shows only during a batch.
  QVERIFY(!w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]));
  // With a range of 0 to 100 the bar's value is a percentage, which is what showProgress()
  // compares against.
  QCOMPARE(w[ProgressBar1]->minimum(), 0);
  QCOMPARE(w[ProgressBar1]->maximum(), 100);
  QCOMPARE(w[ProgressBar1]->value(), 0);
  // Empty, without a figure such as "0%", until a run moves it.
  QVERIFY(!w[ProgressBar1]->isTextVisible());
  QCOMPARE(w->size(), QSize(550, 394));
  QVERIFY(w[mnuEncryptFileNames]->isCheckable());
  QVERIFY(!w[mnuEncryptFileNames]->isChecked());
  // Hidden names are quick to test passwords against: the option says so.
  QVERIFY(w[mnuEncryptFileNames]->toolTip().contains("Use a long password"));
  QVERIFY(w[MenuOptions]->toolTipsVisible());
  QVERIFY(!w->EncryptFileNames());
  QCOMPARE(w[pwEdit]->echoMode(), QLineEdit::Password);
  QCOMPARE(w[pwEdit]->placeholderText(), QString("Password"));
  // Typing starts in the password field.
  QCOMPARE(QApplication::focusWidget(), w[pwEdit]);
  QVERIFY(w[MemoLog]->toPlainText().isEmpty());
  QVERIFY(w.Status().isEmpty());
  // The buffer has to start empty for the check in closingAsksAboutChanges() to mean something:
  // there it is filled first and must be back at 0 after closing.
  QCOMPARE(w->session().ContainerBufferSize(), 0u);
  QVERIFY(!w[AboutForm]->isVisible());

  // The first tab comes back whenever the window is shown again.
  w[PageControl1]->setCurrentIndex(2);
  // The third tab was chosen just before, so finding index 0 after hide() and show() proves a
  // reset and not a tab that was in front all along.
  w->hide();
  w->show();
  QCOMPARE(w[PageControl1]->currentIndex(), 0);
}

// The name column is the object name that controls() searches for. A width or height of -1 means
// that this side depends on the window and is not compared; QSize() is -1 by -1, so it leaves out
// both. Caption and picture count for push buttons alone.
void FrameTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("picture");  // side of the picture; 0: none

  QTest::newRow("btnExit") << "btnExit"
                           << "Close" << QSize(99, 48) << 25;
  QTest::newRow("btnNew") << "btnNew"
                          << "New" << QSize(95, 38) << 25;
  QTest::newRow("btnOpenEditor") << "btnOpenEditor"
                                 << "Open" << QSize(95, 38) << 25;
  QTest::newRow("btnSaveEditor") << "btnSaveEditor"
                                 << "Save" << QSize(95, 38) << 25;
  QTest::newRow("btnEncrypt") << "btnEncrypt"
                              << "Encrypt\nFiles" << QSize(112, 71) << 25;
  QTest::newRow("btnDecryptFiles") << "btnDecryptFiles"
                                   << "Decrypt\nFiles" << QSize(112, 71) << 25;
  QTest::newRow("btnSecureDelete") << "btnSecureDelete"
                                   << "Secure\nDelete" << QSize(112, 71) << 26;
  QTest::newRow("pwEdit") << "pwEdit"
                          << "" << QSize(210, 27) << 0;
  QTest::newRow("Panel1") << "Panel1"
                          << "" << QSize(-1, 50) << 0;
  QTest::newRow("Panel2") << "Panel2"
                          << "" << QSize(-1, 40) << 0;
  QTest::newRow("ProgressBar1") << "ProgressBar1"
                                << "" << QSize(-1, 20) << 0;
  QTest::newRow("StatusBar1") << "StatusBar1"
                              << "" << QSize(-1, 21) << 0;
  QTest::newRow("MemoEditor") << "MemoEditor"
                              << "" << QSize() << 0;
  QTest::newRow("MemoLog") << "MemoLog"
                           << "" << QSize() << 0;
}

// Looks the widget up by name, then applies the checks that fit its type and name. A new row for a
// plain widget therefore needs no code here, while a button row must also state its caption and
// picture side.
void FrameTest::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QSize, size);
  QFETCH(int, picture);
  Window w;
  auto* widget = w->findChild<QWidget*>(name);
  QVERIFY(widget != nullptr);
  // Sides that are not positive are skipped: Panel1, given as -1 by 50, has its height compared
  // and its width left alone.
  if (size.width() > 0) QCOMPARE(widget->width(), size.width());
  if (size.height() > 0) QCOMPARE(widget->height(), size.height());
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QCOMPARE(button->text(), caption);
    // Never blank, whatever the desktop's icon theme holds.
    QCOMPARE(button->iconSize(), QSize(picture, picture));
    QVERIFY(!button->icon().pixmap(button->iconSize()).isNull());
  }
  if (name == "pwEdit") {
    QCOMPARE(widget->toolTip(), QString("Password"));
    QCOMPARE(widget->x(), 8);
  }
  if (name == "btnExit") {
    // right() is the last pixel column inside the button, so this leaves one free column at the
    // panel's edge. In a panel 550 wide the button ends at column 548 and column 549 stays free.
    QCOMPARE(widget->geometry().right(), w[Panel1]->width() - 2);
  }
  const QStringList fileButtons = {"btnEncrypt", "btnDecryptFiles", "btnSecureDelete"};
  if (fileButtons.contains(name)) {
    w[PageControl1]->setCurrentWidget(w[TabSheetEncrypt]);
    // The buttons are 112 wide with a gap of 8, hence the step of 120: they start at x = 8, 128
    // and 248. The order of the names in fileButtons is the order on the tab.
    const QPoint place(8 + 120 * int(fileButtons.indexOf(name)), 8);
    // The tab has only just been brought to the front, so its layout may still be pending. The
    // position is polled rather than compared at once.
    QTRY_COMPARE(widget->mapTo(w[TabSheetEncrypt], QPoint(0, 0)), place);
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    // The editor takes typing and keeps lines whole; the log is a record
    // that takes none, its long lines wrapped.
    const bool log = name == "MemoLog";
    QCOMPARE(memo->lineWrapMode(), log ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QCOMPARE(memo->isReadOnly(), log);
    if (log) {
      w->Log("recorded");
      // The keys go straight to the log widget. A log that accepted typing would show "typed"
      // beside the recorded message, and the comparison that follows would fail.
      QTest::keyClicks(memo, "typed");
      QCOMPARE(w.LogMessages(), QStringList{"recorded"});
    }
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  }
}

// Flattens the tabs and the menus into lists of "object name=caption" and compares each list in
// one go, so a missing, extra, renamed or misplaced entry fails alike. A new command has to be
// added to the list below at its exact place.
void FrameTest::menuInOrder() {
  Window w;
  QCOMPARE(w->menuBar()->objectName(), QString("MainMenu1"));
  QStringList tabs;
  for (int i = 0; i < w[PageControl1]->count(); ++i) {
    tabs << w[PageControl1]->widget(i)->objectName() + "=" + Shown(w[PageControl1]->tabText(i));
  }
  QCOMPARE(tabs, QStringList({"TabSheetEdit=Edit Text", "TabSheetEncrypt=Encrypt / Decrypt",
                              "TabSheetLog=Log"}));
  QStringList items;
  for (QAction* top : w[MainMenu1]->actions()) {
    items << top->menu()->objectName() + "=" + Shown(top->text());
    // Goes one level down only. A submenu such as MenuLockAfter appears as a single item, and its
    // own entries are not listed.
    for (QAction* item : top->menu()->actions()) {
      items << item->objectName() + "=" + (item->isSeparator() ? "-" : Shown(item->text()));
    }
  }
  QCOMPARE(items, QStringList({"MenuFile=File",
                               "actNew=New",
                               "MenuOpen=Open Encrypted Text File…",
                               "MenuSaveFile=Save",
                               "MenuSaveAs=Save As…",
                               "MenuCloseFile=Close File",
                               "Separator1=-",
                               "MenuEncryptFile=Encrypt File…",
                               "MenuDecryptFile=Decrypt File…",
                               "MenuSecureDeleteFile=Secure Delete Files…",
                               "SeparatorFolders=-",
                               "MenuEncryptFolder=Encrypt Folder…",
                               "MenuDecryptFolder=Decrypt Folder…",
                               "MenuSecureDeleteFolder=Secure Delete Folder…",
                               "Separator3=-",
                               "mnuClose=Exit",
                               "MenuEdit=Edit",
                               "MenuUndo=Undo",
                               "MenuRedo=Redo",
                               "SeparatorUndo=-",
                               "MenuCut=Cut",
                               "MenuCopy=Copy",
                               "MenuPaste=Paste",
                               "MenuSelectAll=Select All",
                               "SeparatorClipboard=-",
                               "actFind=Find",
                               "actReplace=Replace",
                               "actFindNext=Find Next",
                               "actFindPrevious=Find Previous",
                               "SeparatorFind=-",
                               "actGoToLine=Go to Line…",
                               "MenuView=View",
                               "actZoomIn=Zoom In",
                               "actZoomOut=Zoom Out",
                               "actZoomReset=Reset Zoom",
                               "SeparatorView=-",
                               "mnuWordWrap=Word Wrap",
                               "MenuOptions=Options",
                               "mnuEncryptFileNames=Encrypt File Names",
                               "MenuLockAfter=Lock After",
                               "MenuClearClipboardAfter=Clear Clipboard After",
                               "mnuLock=Lock",
                               "Separator2=-",
                               "mnuAbout=About"}));
}

// Every row of the command table that has a place in a menu is an item of
// that menu, made as the row says, and its caption keeps the desktop's rules:
// title case, one access key, and an ellipsis exactly when the command asks
// before it acts (a chooser or a question).
void FrameTest::menusHoldEveryCommand() {
  Window w;
  // The editor, the batch part and the lock part each supply their own rows. They are joined in
  // one vector, which is then moved into CommandTable(), so partRows must not be read after the
  // loop below has begun.
  std::vector<CommandRow> partRows = w->Editor().Commands();
  for (CommandRow& row : w->Batch().Commands()) partRows.push_back(std::move(row));
  for (CommandRow& row : w->LockPart().Commands()) partRows.push_back(std::move(row));
  // Rows whose place is not one of these four are skipped in the loop. A new menu must be added
  // here, or its rows go unchecked.
  const std::map<Place, QMenu*> menus = {{Place::FileMenu, w[MenuFile]},
                                         {Place::EditMenu, w[MenuEdit]},
                                         {Place::ViewMenu, w[MenuView]},
                                         {Place::OptionsMenu, w[MenuOptions]}};
  // Short words that title case leaves in lower case.
  const QStringList minor = {"a", "an", "and", "as", "at", "for", "of", "or", "the", "to"};
  // Counts the table's rows that belong to a menu, separators included. The final comparison with
  // the number of items in the menus catches the opposite mistake, an item that no row describes.
  int items = 0;
  for (const CommandRow& row : CommandTable(w.form(), std::move(partRows))) {
    const auto menu = menus.find(row.place);
    if (menu == menus.end()) continue;
    ++items;
    QAction* action = nullptr;
    for (QAction* item : menu->second->actions()) {
      if (item->objectName() == row.name) action = item;
    }
    QVERIFY2(action != nullptr, row.name);
    // A row without a caption stands for a separator. It has been counted by now, but the caption
    // rules below cannot apply to it.
    if (row.caption == nullptr) {
      QVERIFY2(action->isSeparator(), row.name);
      continue;
    }
    const QString caption = action->text();
    QCOMPARE(caption, QString(row.caption));
    // The comparison works both ways: a command that asks but lacks the ellipsis fails, and so
    // does one that has it and acts at once. Only the single character U+2026 counts; the next
    // check turns away three separate dots.
    QVERIFY2(caption.endsWith(QChar(0x2026)) == row.asks, row.caption);
    QVERIFY2(!caption.contains("..."), row.caption);
    // Counting one "&" rules out a second access key, and mnemonic() rules out an "&" that marks
    // no key, such as one at the very end.
    QVERIFY2(caption.count('&') == 1 && !QKeySequence::mnemonic(caption).isEmpty(), row.caption);
    // "Go to Line…" gives "Go", "to" and "Line". The "to" may stay in lower case because it is a
    // listed short word and not the first; as the first word it would need a capital.
    const QStringList words = Shown(caption).remove(QChar(0x2026)).split(' ');
    for (int i = 0; i < words.size(); ++i) {
      const bool lower = i > 0 && minor.contains(words[i]);
      QVERIFY2(lower || words[i].front().isUpper(), row.caption);
    }
    QCOMPARE(action->isCheckable(), row.checkable);
    // Shortcuts are compared only for rows that run something themselves. A row that opens a
    // submenu is left out.
    if (row.submenu == nullptr) {
      QCOMPARE(action->shortcuts(), QList<QKeySequence>(row.keys.begin(), row.keys.end()));
    }
  }
  // The table's menu rows are every item the menus hold.
  int shown = 0;
  // Each row was matched to an item by name above, so with distinct names equal totals mean that
  // the menus hold nothing beyond the table.
  for (const auto& [place, menu] : menus) shown += int(menu->actions().size());
  QCOMPARE(items, shown);
}

// Every menu and every item has an access key, none taken twice in its menu.
void FrameTest::menuAccessKeys() {
  Window w;
  // QVERIFY2 returns from the function it stands in, here the lambda. A failed check ends that one
  // list and marks the test as failed, while the calls after it still run.
  const auto check = [](const QList<QAction*>& actions) {
    QStringList keys;
    for (QAction* a : actions) {
      if (a->isSeparator()) continue;
      const QKeySequence key = QKeySequence::mnemonic(a->text());
      QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
      QVERIFY2(!keys.contains(key.toString()), qPrintable(a->text()));
      keys << key.toString();
    }
  };
  check(w[MainMenu1]->actions());
  // This covers the direct items of each menu. The entries of a submenu need a call of their own,
  // as MenuLockAfter gets next.
  for (QAction* top : w[MainMenu1]->actions()) check(top->menu()->actions());
  check(w[MenuLockAfter]->actions());  // "1 minute" and "10 minutes" once shared "1"
  // The menus', the tabs' and the find bar's keys all answer Alt on the Edit
  // Text tab at once: none is taken twice.
  QList<QAction*> beside = w[MainMenu1]->actions();
  for (int i = 0; i < w[PageControl1]->count(); ++i) {
    // check() takes actions, so each tab's text is wrapped in one just to carry it. The form is
    // given as parent and deletes these actions along with itself.
    beside << new QAction(w[PageControl1]->tabText(i), &w.form());
  }
  for (const char* option : {"chkMatchCase", "chkWholeWord", "chkRegularExpression"}) {
    beside << new QAction(w[FindBar]->findChild<QCheckBox*>(option)->text(), &w.form());
  }
  check(beside);
}

// Opens the menus by Alt and a letter and by F10, closing each with Escape before the next try, so
// that a menu left open cannot pass for one that was just opened. The waits are there because
// popups appear and go through the event loop.
void FrameTest::keyboardReachesTheMenus() {
  Window w;
  QTest::keyClick(&w.form(), Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(w[MenuFile]->isVisible());
  QTest::keyClick(w[MenuFile], Qt::Key_Escape);
  QTRY_VERIFY(!w[MenuFile]->isVisible());
  QTest::keyClick(&w.form(), Qt::Key_F10);
  QTRY_VERIFY(w[MenuFile]->isVisible());
  QTest::keyClick(w[MenuFile], Qt::Key_Escape);
  QTRY_VERIFY(!w[MenuFile]->isVisible());
  // An item's access key inside its open menu runs it.
  QTest::keyClick(&w.form(), Qt::Key_O, Qt::AltModifier);
  QTRY_VERIFY(w[MenuOptions]->isVisible());
  // The letter goes to the open menu without Alt, and the visible About window proves that the
  // item ran and was not merely highlighted.
  QTest::keyClick(w[MenuOptions], Qt::Key_A);
  QTRY_VERIFY(w[AboutForm]->isVisible());
}

// Tabs are counted from 0: Edit Text, Encrypt / Decrypt, Log. The rows start from different kinds
// of control because an editor or an input field could take the key for itself, and two of them go
// past either end, from 2 to 0 and from 0 to 2.
void FrameTest::tabKeysFromAnywhere_data() {
  QTest::addColumn<int>("tab");  // shown before the key
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("shown");  // after it
  // The key and modifier columns are declared as int, so the Qt enum values are converted here and
  // turned back in the test.
  const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
  QTest::newRow("Ctrl+PgDn from the password field")
      << 0 << "pwEdit" << int(Qt::Key_PageDown) << ctrl << 1;
  QTest::newRow("Ctrl+PgDn from the editor")
      << 0 << "MemoEditor" << int(Qt::Key_PageDown) << ctrl << 1;
  QTest::newRow("Ctrl+PgDn from the find field")
      << 0 << "edFind" << int(Qt::Key_PageDown) << ctrl << 1;
  QTest::newRow("Ctrl+PgDn from the log, round to the first")
      << 2 << "MemoLog" << int(Qt::Key_PageDown) << ctrl << 0;
  QTest::newRow("Ctrl+PgUp from a button") << 1 << "btnEncrypt" << int(Qt::Key_PageUp) << ctrl << 0;
  QTest::newRow("Ctrl+PgUp from the first tab, round to the last")
      << 0 << "pwEdit" << int(Qt::Key_PageUp) << ctrl << 2;
  QTest::newRow("Alt+D") << 0 << "MemoEditor" << int(Qt::Key_D) << alt << 1;
  QTest::newRow("Alt+L from the password field") << 0 << "pwEdit" << int(Qt::Key_L) << alt << 2;
  QTest::newRow("Alt+T") << 2 << "MemoLog" << int(Qt::Key_T) << alt << 0;
}

void FrameTest::tabKeysFromAnywhere() {
  QFETCH(int, tab);
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, shown);
  Window w;
  w.TypeText("some text");
  // The find field can take the focus only once the find bar is open, so Find is triggered before
  // the focus is set.
  if (focus == "edFind") w[actFind]->trigger();
  w[PageControl1]->setCurrentIndex(tab);
  auto* control = w->findChild<QWidget*>(focus);
  control->setFocus();
  // The key must not be sent before the focus has arrived, or the row would not test the control
  // that it names.
  QTRY_COMPARE(QApplication::focusWidget(), control);
  QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(w[PageControl1]->currentIndex(), shown);
  // The unchanged text shows that the key was used up by the tab change and did not also type or
  // delete in the editor.
  QCOMPARE(w.EditorText(), QString("some text"));
}

// From the menu, Undo, Redo and the clipboard's commands act on the editor
// and typing goes on there; with the focus in a field, the keys stay the
// field's own.
void FrameTest::editMenuActsOnTheEditor() {
  Window w;
  w.TypeText("hello");
  w.TypePassword("pw");
  // The focus is not set by the test here: the menu command itself has to bring it to the editor,
  // which the next line checks.
  w[MenuSelectAll]->trigger();
  QCOMPARE(QApplication::focusWidget(), w[MemoEditor]);
  w[MenuCut]->trigger();
  QCOMPARE(w.EditorText(), QString());
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  QCOMPARE(copied->text(), QString("hello"));
  // Text cut from the editor must carry the mark for secret content, not merely arrive on the
  // clipboard.
  QVERIFY(IsMarkedSecret(copied));
  // Two pastes make "hellohello". One Undo must take back just the second, giving "hello", and
  // Redo must bring it back, so each paste is a step of its own.
  w[MenuPaste]->trigger();
  w[MenuPaste]->trigger();
  QCOMPARE(w.EditorText(), QString("hellohello"));
  w[MenuUndo]->trigger();
  QCOMPARE(w.EditorText(), QString("hello"));
  w[MenuRedo]->trigger();
  QCOMPARE(w.EditorText(), QString("hellohello"));

  w[pwEdit]->setFocus();
  QTest::keyClick(w[pwEdit], Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(w[pwEdit]->selectedText(), QString("pw"));
  // The editor still holds "hellohello". Had Ctrl+A reached it as well, it would now have a
  // selection.
  QVERIFY(!w[MemoEditor]->textCursor().hasSelection());
  QTest::keyClick(w[pwEdit], Qt::Key_Z, Qt::ControlModifier);
  // Only a difference is asked for: how much one undo takes away is the field's own business. The
  // next line shows that the editor's last paste was not undone instead.
  QVERIFY(w[pwEdit]->text() != "pw");
  QCOMPARE(w.EditorText(), QString("hellohello"));
  // The clipboard outlives this window, so the text cut above must not be left there for the tests
  // that follow.
  ClearSecretClipboard();
}

// What acts on the editor is offered only beside it, and what changes its
// text only while the text may change; off the editor's tab its keys reach
// the control that has the focus.
void FrameTest::editorCommandsOnlyBesideTheEditor() {
  Window w;
  // The split matters in the saving state below, where commands that alter the text are off and
  // those that only read it stay on. A new editor command belongs in one of the two lists.
  const QList<QAction*> changing = {w[MenuUndo], w[MenuRedo], w[MenuCut], w[MenuPaste]};
  const QList<QAction*> reading = {w[MenuCopy],    w[MenuSelectAll], w[actFind],  w[actReplace],
                                   w[actFindNext], w[actGoToLine],   w[actZoomIn]};
  const auto enabled = [](const QList<QAction*>& actions, bool on) {
    for (QAction* a : actions) QVERIFY2(a->isEnabled() == on, qPrintable(a->objectName()));
  };
  enabled(changing + reading, true);

  w->Log("a line of the log");
  w[PageControl1]->setCurrentWidget(w[TabSheetLog]);
  enabled(changing + reading, false);
  // Word Wrap sits in a menu beside the zoom commands but, unlike them, stays available on the
  // other tabs.
  QVERIFY(w[mnuWordWrap]->isEnabled());
  w[MemoLog]->selectAll();
  QTest::keyClick(w[MemoLog], Qt::Key_C, Qt::ControlModifier);
  // This works only because the editor's Copy is disabled on this tab: while enabled, its shortcut
  // would take Ctrl+C before the log saw it.
  QCOMPARE(QGuiApplication::clipboard()->text(), w[MemoLog]->toPlainText());
  // Two steps back, from tab 2 to 1 and then to 0, where the commands must come on again without
  // further help.
  QTest::keyClick(w[PageControl1], Qt::Key_PageUp, Qt::ControlModifier);
  QTest::keyClick(w[PageControl1], Qt::Key_PageUp, Qt::ControlModifier);
  QCOMPARE(w[PageControl1]->currentWidget(), w[TabSheetEdit]);
  enabled(changing + reading, true);

  // The text being saved cannot change, but can be read.
  w->ChangeState([](WindowState& state) { state.activity = Activity::Saving; });
  enabled(changing, false);
  enabled(reading, true);
  w->ChangeState([](WindowState& state) { state.activity = Activity::Batch; });
  // A running batch leaves the editor usable, unlike saving. Whoever ties these commands to the
  // activity must keep the two cases apart.
  enabled(changing, true);
  // Back to idle first, so that the lock alone accounts for the commands being off while the
  // editor's tab is still in front.
  w->ChangeState([](WindowState& state) { state.activity = Activity::Idle; });
  w->Lock("test");
  enabled(changing + reading, false);
}

// The editor shows a scroll bar in a direction only when the text overflows
// the editor that way.
void FrameTest::editorScrollBarsOnlyWhenTextOverflows_data() {
  // Each direction is tried alone and then both together. 200 short lines overflow downwards only;
  // "word " 200 times makes one line of 1000 characters, which overflows sideways because the
  // editor does not wrap.
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("vertical");
  QTest::addColumn<bool>("horizontal");
  QTest::newRow("fits") << "a few words\nand a second line" << false << false;
  QTest::newRow("too many lines") << QString("line\n").repeated(200) << true << false;
  QTest::newRow("a line too long") << QString("word ").repeated(200) << false << true;
  QTest::newRow("both") << QString(QString("word ").repeated(200) + "\n").repeated(200) << true
                        << true;
}

void FrameTest::editorScrollBarsOnlyWhenTextOverflows() {
  QFETCH(QString, text);
  QFETCH(bool, vertical);
  QFETCH(bool, horizontal);
  Window w;
  w->SetEditorText(text.toStdString());
  // The bars follow from the layout of the new text, which may finish after SetEditorText() has
  // returned, so their state is waited for.
  QTRY_COMPARE(w[MemoEditor]->verticalScrollBar()->isVisible(), vertical);
  QTRY_COMPARE(w[MemoEditor]->horizontalScrollBar()->isVisible(), horizontal);
  // Emptied again, the bars go.
  w->SetEditorText("");
  QTRY_VERIFY(!w[MemoEditor]->verticalScrollBar()->isVisible());
  QTRY_VERIFY(!w[MemoEditor]->horizontalScrollBar()->isVisible());
}

// Follows one window through typing, undo, text set by the program, a new name and New. The steps
// build on each other: the text typed before the rename is what makes the title say "modified" and
// makes New ask.
void FrameTest::titleFollowsTheEditor() {
  Window w;
  w.TypeText("a");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));
  // Undoing back to the unchanged text clears the flag, and the title says so.
  QTest::keyClick(w[MemoEditor], Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  // Text that the program puts in does not count as the user's change, so the title must stay at
  // "not modified".
  w->SetEditorText("set by the program");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  w.TypeText("!");
  // A new name alone does not clear the modified state; the "!" typed just before is still
  // unsaved.
  w->UpdateTitle("/home/u/diary.sec");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - /home/u/diary.sec (modified)"));
  // An empty name leaves the current file name as it was.
  w->UpdateTitle("");
  QCOMPARE(w.Title(), QString("Quillbox L V1.0"));
  QCOMPARE(w->CurrentFileName(), std::string("/home/u/diary.sec"));
  // The text is modified, so New asks first. No means drop it, and without this answer in the
  // queue New could not go through.
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (not modified) "));
  QVERIFY(w.EditorText().isEmpty());
}

void FrameTest::logLines() {
  Window w;
  // The times before and after enclose the logging, so each stamp can be checked without knowing
  // the exact moment.
  const QTime before = QTime::currentTime();
  w->Log("first");
  w->Log("second");
  w->LogWithSeparator("third");
  const QTime after = QTime::currentTime();
  // LogWithSeparator() adds two entries, the message and then a rule of 55 dashes with a blank
  // after it. The status line must keep the message and not show the rule.
  QCOMPARE(w.LogMessages(), QStringList({"first", "second", "third", QString(55, '-') + " "}));
  QCOMPARE(w.Status(), QString("third"));
  for (const QString& line : w.LogLines()) {
    // A stamp has whole seconds, so the milliseconds are taken off the lower limit. If logging
    // began at 10:00:00.700, the stamp reads 10:00:00 and would seem too early without this.
    const QTime stamp = QTime::fromString(line.left(8), "hh:mm:ss");
    QVERIFY(stamp.isValid());
    // Across midnight the window wraps; the test then only checks the form.
    if (before <= after) QVERIFY(stamp >= before.addMSecs(-before.msec()) && stamp <= after);
  }
}

// The status bar keeps the last message while menus are hovered (Qt shows an
// item's hint there, an empty one wiping a plain status message), and a long
// message is shortened to the bar rather than widening the window.
void FrameTest::statusLineStaysAndFits() {
  Window w;
  w->Log("kept");
  w[MenuOpen]->setStatusTip("a passing hint");
  QVERIFY(w[MenuOpen]->showStatusText(w[MenuFile]));
  QVERIFY(w[MenuSaveFile]->showStatusText(w[MenuFile]));  // no hint: the bar is cleared
  QVERIFY(w[StatusLine]->isVisible());
  QCOMPARE(w[StatusLine]->text(), QString("kept"));
  QCOMPARE(w.Status(), QString("kept"));

  // Measured while the short message is showing, so that the same figure after the long one proves
  // that the text does not widen the window.
  const int narrowest = w->minimumSizeHint().width();
  const QString longMessage = "Encrypting " + QString(300, 'x') + ".sec";
  w->Log(longMessage.toStdString());
  QCOMPARE(w->minimumSizeHint().width(), narrowest);
  // Status() gives the whole message, while the label's own text is the shortened one. Code that
  // needs the full message must not read it from the label.
  QCOMPARE(w.Status(), longMessage);
  QTRY_VERIFY(w[StatusLine]->text().endsWith(QChar(0x2026)));
  QVERIFY(w[StatusLine]->fontMetrics().horizontalAdvance(w[StatusLine]->text()) <=
          w[StatusLine]->width());
}

// Characters up to code 32 count as blank, and one character above that is enough for a password.
// "!" is 33, the first that counts. The no-break space, code 160, counts too, so
// QString::trimmed() would be the wrong tool because it strips that character.
void FrameTest::passwordCheck_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("missing");
  QTest::newRow("empty") << "" << true;
  QTest::newRow("blanks") << "   " << true;
  QTest::newRow("tab and control characters") << QString("\t \x01\x1f") << true;
  QTest::newRow("blanks around a letter") << " a " << false;
  QTest::newRow("character 33") << "!" << false;
  QTest::newRow("no-break space counts") << QString(QChar(0xa0)) << false;
}

void FrameTest::passwordCheck() {
  QFETCH(QString, typed);
  QFETCH(bool, missing);
  Window w;
  w[pwEdit]->setText(typed);
  // The focus is moved off the password field first. A return to the field is then the work of
  // PasswordMissing(), and when a password is present the focus must stay on the button.
  w[btnNew]->setFocus();
  QCOMPARE(w->PasswordMissing(), missing);
  const auto messages = w.dialogs().Of("message");
  if (missing) {
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].text, std::string("Please enter a password"));
    QTRY_VERIFY(w[pwEdit]->hasFocus());
  } else {
    QVERIFY(messages.empty());
    QVERIFY(w[btnNew]->hasFocus());
    // The password is used as typed, blanks included.
    QCOMPARE(Q(w->Password()), typed);
  }
}

// Triggers the same action twice, so it has to act as a switch. The password must come through
// both changes untouched.
void FrameTest::passwordShowHide() {
  Window w;
  w.TypePassword("secret");
  w[pwShow]->trigger();
  QCOMPARE(w[pwEdit]->echoMode(), QLineEdit::Normal);
  w[pwShow]->trigger();
  QCOMPARE(w[pwEdit]->echoMode(), QLineEdit::Password);
  QCOMPARE(Q(w->Password()), QString("secret"));
}

// The percentage is rounded to the nearest whole number and halves go to the even one: 1 of 8 is
// 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. With a total of 0 taken as 1, 2 of 1 would be
// 200 and must end at 100.
void FrameTest::showProgress_data() {
  QTest::addColumn<qint64>("done");
  QTest::addColumn<qint64>("total");
  QTest::addColumn<int>("position");
  QTest::newRow("1 of 8: 12.5 to the even 12") << qint64(1) << qint64(8) << 12;
  QTest::newRow("3 of 8: 37.5 to the even 38") << qint64(3) << qint64(8) << 38;
  QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33;
  QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 67;
  QTest::newRow("none done") << qint64(0) << qint64(5) << 0;
  QTest::newRow("total 0 counts as 1, the bar shows full") << qint64(2) << qint64(0) << 100;
  QTest::newRow("large files") << qint64(3) << qint64(4) << 75;
  QTest::newRow("beyond 32 bits") << qint64(6000000000) << qint64(8000000000) << 75;
}

void FrameTest::showProgress() {
  QFETCH(qint64, done);
  QFETCH(qint64, total);
  QFETCH(int, position);
  Window w;
  // ShowProgress() must move the bar without showing or hiding it, so each row runs with the bar
  // visible and again with it hidden.
  for (const bool visible : {true, false}) {
    w[ProgressBar1]->setVisible(visible);
    // None of the rows expects 50, so a call that left the bar alone would be noticed, even in the
    // row that expects 0.
    w[ProgressBar1]->setValue(50);
    w->ShowProgress(done, total);
    QCOMPARE(w[ProgressBar1]->value(), position);
    QCOMPARE(w[ProgressBar1]->isVisibleTo(w[TabSheetEncrypt]), visible);
  }
}

// Each row scripts one batch: the file sizes, the steps, the bytes done after each step and the
// total. The done list needs one entry for each step.
void FrameTest::batchProgress_data() {
  QTest::addColumn<QList<qint64>>("sizes");
  // "d/t": the file in hand reports d of t; "f": it is finished.
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QList<qint64>>("done");  // after each step
  QTest::addColumn<qint64>("total");
  // Half of the 100-byte file is 50 and its end 100. A quarter of the 300-byte file adds 75,
  // giving 175, three quarters give 325, and its end 400. Counted by files, the end of the first
  // would already be half.
  QTest::newRow("by bytes, not by files")
      << QList<qint64>{100, 300} << QStringList{"1/2", "f", "1/4", "3/4", "f"}
      << QList<qint64>{50, 100, 175, 325, 400} << qint64(400);
  // 3/4 of 1000 is 750. The 1/4 that follows would be 250, less than already shown, so 750 stands
  // until 4/4 passes it.
  QTest::newRow("a second stage from 0 never moves it back")
      << QList<qint64>{1000} << QStringList{"3/4", "1/4", "4/4", "f"}
      << QList<qint64>{750, 750, 1000, 1000} << qint64(1000);
  // 7/2 is held at the file's 10 bytes, and finishing that file adds nothing more. -1/4 counts as
  // none of the second file, so the sum stays at 10.
  QTest::newRow("reports beyond the file stay within it")
      << QList<qint64>{10, 10} << QStringList{"7/2", "f", "-1/4"} << QList<qint64>{10, 10, 10}
      << qint64(20);
  // 0/0 becomes 0 of 1 and gives 0. 2/0 becomes 2 of 1, which is more than the whole file, and is
  // held at its 8 bytes.
  QTest::newRow("a total of 0 counts as 1")
      << QList<qint64>{8} << QStringList{"0/0", "2/0"} << QList<qint64>{0, 8} << qint64(8);
  // Without a byte each, a batch of empty files would have a total of 0 and could show no
  // progress.
  QTest::newRow("empty files take a byte each")
      << QList<qint64>{0, 0} << QStringList{"f", "f"} << QList<qint64>{1, 2} << qint64(2);
  // Half of 6000000000 is 3000000000; with that file finished, half of the second adds 1000000000
  // and makes 7000000000. These sums do not fit in 32 bits.
  QTest::newRow("beyond 32 bits") << QList<qint64>{6000000000, 2000000000}
                                  << QStringList{"1/2", "f", "1/2"}
                                  << QList<qint64>{3000000000, 6000000000, 7000000000}
                                  << qint64(8000000000);
  QTest::newRow("reports after the last file change nothing")
      << QList<qint64>{5} << QStringList{"f", "1/2", "f"} << QList<qint64>{5, 5, 5} << qint64(5);
}

// Tests the counting alone, without a window. The same object takes all steps of a row, since each
// result depends on the ones before it.
void FrameTest::batchProgress() {
  QFETCH(QList<qint64>, sizes);
  QFETCH(QStringList, steps);
  QFETCH(QList<qint64>, done);
  QFETCH(qint64, total);
  std::vector<std::uint64_t> bytes;
  for (const qint64 size : sizes) bytes.push_back(static_cast<std::uint64_t>(size));
  BatchProgress progress(bytes);
  QCOMPARE(static_cast<qint64>(progress.Total()), total);
  QCOMPARE(progress.Done(), 0u);
  for (int i = 0; i < steps.size(); ++i) {
    // "1/2" splits into two parts and becomes Within(1, 2); "f" stays one part and becomes
    // FinishFile(). Both return the bytes done so far in the whole batch.
    const QStringList parts = steps[i].split('/');
    const std::uint64_t now = parts.size() == 2
                                  ? progress.Within(parts[0].toLongLong(), parts[1].toLongLong())
                                  : progress.FinishFile();
    QCOMPARE(static_cast<qint64>(now), done[i]);
  }
}

// Causes two failures in one window, a read and then a write, to show that the first leaves
// neither damage to the editor nor words in the second message.
void FrameTest::errorsAreBoxedAndTheWindowGoesOn() {
  Window w;
  const std::string shortDocument = w.Path("short.sec");
  // The file exists and can be chosen, but its 127 bytes are too few to be read as a document, so
  // the failure comes while reading and not while looking for the file.
  WriteAll(shortDocument, QByteArray(127, 'x'));
  w.TypePassword("pw");
  w.TypeText("kept");
  // No gives leave to drop the text, yet "kept" must still be there afterwards: the editor's
  // content is replaced only once the opening has succeeded.
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  w.dialogs().openChoices.push_back(ScriptedDialogs::OpenChoice{{shortDocument}, {}});
  QTest::mouseClick(w[btnOpenEditor], Qt::LeftButton);
  const auto errors = w.dialogs().Of("error");
  QCOMPARE(errors.size(), 1u);
  // The command and the file, then the error's own words.
  QCOMPARE(Q(errors[0].text), "Open failed on " + Q(shortDocument) + ":\nStream read error");
  QCOMPARE(w.EditorText(), QString("kept"));
  QCOMPARE(w.Title(), QString("Quillbox L V1.0 - Untitled (modified)"));
  // The window goes on working, and the next error names only its own command.
  w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  QVERIFY(w.EditorText().isEmpty());
  w.TypeText("again");
  // The folder does not exist, so the save fails at this path whatever the document holds.
  const std::string nowhere = w.Path("missing-folder/x.sec");
  w.dialogs().saveChoices.push_back(nowhere);
  w.ConfirmPassword("pw");
  w[MenuSaveAs]->trigger();
  const auto more = w.dialogs().Of("error");
  // The record of dialogs grows over the window's life, so the first error is still at index 0 and
  // the new one is at index 1.
  QCOMPARE(more.size(), 2u);
  // Only the beginning is compared. What follows the colon is the cause of the failure, which this
  // test leaves open.
  QVERIFY2(Q(more[1].text).startsWith("Could not save " + Q(nowhere) + ": "), more[1].text.c_str());
}

void FrameTest::shortcuts_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("tab");  // the tab shown when the key is pressed
  QTest::addColumn<QString>("effect");
  // New and Open are tried from each tab because they have to work wherever the focus is. addRow()
  // builds the row's name from the format, so the three runs can be told apart.
  for (const int tab : {0, 1, 2}) {
    QTest::addRow("Ctrl+N new, tab %d", tab)
        << int(Qt::Key_N) << int(Qt::ControlModifier) << tab << "new";
    QTest::addRow("Ctrl+O open, tab %d", tab)
        << int(Qt::Key_O) << int(Qt::ControlModifier) << tab << "open";
  }
  QTest::newRow("Ctrl+S save") << int(Qt::Key_S) << int(Qt::ControlModifier) << 0 << "save";
  QTest::newRow("Ctrl+Shift+S save as")
      << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << "save as";
  QTest::newRow("Ctrl+Q exit, from the log")
      << int(Qt::Key_Q) << int(Qt::ControlModifier) << 2 << "exit";
}

// Presses one shortcut with the focus on a control of the given tab and judges the effect by the
// dialogs that were shown and by the window's state.
void FrameTest::shortcuts() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, tab);
  QFETCH(QString, effect);
  Window w;
  w.TypePassword("pw");
  w.TypeText("text");
  w[PageControl1]->setCurrentIndex(tab);
  QWidget* page = w[PageControl1]->currentWidget();
  // The focus goes to a control on the page in front, since a key press on a hidden page would
  // prove nothing. The casts give the branches one common type.
  QWidget* focus = tab == 0   ? static_cast<QWidget*>(w[MemoEditor])
                   : tab == 1 ? static_cast<QWidget*>(w[btnEncrypt])
                              : static_cast<QWidget*>(w[MemoLog]);
  QVERIFY(focus->isVisible() && page->isAncestorOf(focus));
  // New, Open and Exit drop the text only when told to.
  const bool drops = effect == "new" || effect == "open" || effect == "exit";
  if (drops) w.dialogs().yesNoCancelAnswers.push_back(Answer::No);
  QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // Refers to the fixture's own list, in the order in which the dialogs came up. In a row that
  // drops the text, entry 0 is therefore the question and entry 1 the chooser.
  const auto& shown = w.dialogs().shown;
  if (drops) {
    QVERIFY(!shown.empty());
    QCOMPARE(shown[0].kind, std::string("yesnocancel"));
  }
  if (effect == "new") {
    QVERIFY(w.EditorText().isEmpty());
    // New must also bring the editor's tab forward, which matters in the rows that start on tab 1
    // or 2.
    QCOMPARE(w[PageControl1]->currentIndex(), 0);
  }
  if (effect == "open") {
    QCOMPARE(shown.size(), 2u);
    QCOMPARE(shown[1].kind, std::string("open"));
  }
  if (effect == "save" || effect == "save as") {
    // Exactly one dialog: saving loses nothing, so no question comes first, and with no path
    // queued the chooser counts as cancelled and nothing follows it.
    QCOMPARE(shown.size(), 1u);
    QCOMPARE(shown[0].kind, std::string("save"));
    // Save proposes the document name; Save As makes it the current name first.
    QCOMPARE(w->CurrentFileName(), std::string(effect == "save" ? "Untitled" : "Untitled.sec"));
  }
  if (effect == "exit") QTRY_VERIFY(!w->isVisible());
}

void FrameTest::aboutWindow() {
  Window w;
  TAboutForm* about = w[AboutForm];
  QVERIFY(!about->isVisible());
  // Moves the main window to a known place before the About window opens, so that the centre check
  // below follows the window's position.
  w->move(200, 100);
  w[mnuAbout]->trigger();
  QVERIFY(about->isVisible());
  QVERIFY(!about->isModal());
  QCOMPARE(about->windowTitle(), QString("About Quillbox L"));
  QCOMPARE(about->size(), QSize(320, 415));
  // The two sizes may differ by an odd number of pixels, which puts the centres up to one apart in
  // each direction. Across and down together that makes 2.
  QVERIFY((about->frameGeometry().center() - w->frameGeometry().center()).manhattanLength() <= 2);
  QCOMPARE(about->Label1->text(), QString("Quillbox L v1.0"));
  QVERIFY(about->Label1->font().bold());
  QCOMPARE(about->Label2->text(), QString("Compatible with Quillbox V4.02 Windows"));
  QCOMPARE(about->Image1->geometry(), QRect(119, 92, 71, 67));
  QVERIFY(!about->Image1->pixmap().isNull());
  QVERIFY(!about->Label3->text().isEmpty());
  QCOMPARE(about->Memo1->geometry(), QRect(32, 215, 264, 145));
  QCOMPARE(about->Memo1->document()->blockCount(), 2);  // disclaimer, warranty
  QCOMPARE(about->btnClose->geometry(), QRect(123, 376, 75, 25));
  // The main window stays usable while the About window is open.
  QTest::mouseClick(w[btnNew], Qt::LeftButton);
  w.TypeText("x");
  QCOMPARE(w.EditorText(), QString("x"));
  // Kept to compare after the window has been closed and opened again: the notice must not grow or
  // change when it is shown a second time.
  const QString notice = about->Memo1->toPlainText();
  QTest::mouseClick(about->btnClose, Qt::LeftButton);
  QVERIFY(!about->isVisible());
  w[mnuAbout]->trigger();
  QVERIFY(about->isVisible());
  QCOMPARE(about->Memo1->toPlainText(), notice);
}

// A filter is a chain of label|patterns pairs. Taken literally, "*.*" would miss a name such as
// README, so it is turned into "*".
void FrameTest::dialogFilters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("entries");  // label=patterns as the dialog gets them
  QTest::newRow("open: *.* matches names without a dot too")
      << "SEC Files (*.sec)|*.sec|TXT Files (*.txt)|*.txt|All  Files (*.*)|*.*"
      << QStringList({"SEC Files (*.sec)=*.sec", "TXT Files (*.txt)=*.txt", "All  Files (*.*)=*"});
  QTest::newRow("decrypt") << "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*"
                           << QStringList({"Encrypted Files (*.sec)=*.sec", "All Files (*.*)=*"});
  // The label's own "(*.*)" is just text to show. With no pattern part after it, the entry falls
  // back to "*".
  QTest::newRow("a label without pattern lists every file")
      << "All Files (*.*)" << QStringList({"All Files (*.*)=*"});
  // Semicolons become blanks between the patterns, and the one at the end must not add an empty
  // pattern.
  QTest::newRow("several patterns")
      << "Pictures|*.png;*.jpg;" << QStringList({"Pictures=*.png *.jpg"});
  QTest::newRow("none") << "" << QStringList();
}

void FrameTest::dialogFilters() {
  QFETCH(QString, filter);
  QFETCH(QStringList, entries);
  QStringList parsed;
  for (const FilterEntry& e : ParseFilter(filter.toStdString())) {
    parsed << Q(e.label + "=" + e.patterns);
  }
  QCOMPARE(parsed, entries);
}

// Crosses the ways of closing with the possible answers. An answer of -1 means that no question is
// expected; saveConfirmed says whether a path is queued for the save dialog, and a Yes without one
// stands for cancelling that dialog.
void FrameTest::closingAsksAboutChanges_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("changed");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("saveConfirmed");  // the save dialog, for Yes
  QTest::addColumn<bool>("closed");
  const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
  QTest::newRow("Ctrl+Q, unchanged: closes at once") << "Ctrl+Q" << false << -1 << false << true;
  QTest::newRow("close box, unchanged") << "close box" << false << -1 << false << true;
  QTest::newRow("Close button, No: closes") << "Close button" << true << no << false << true;
  QTest::newRow("Exit, Cancel: stays") << "Exit" << true << cancel << false << false;
  QTest::newRow("Ctrl+Q, Cancel: stays") << "Ctrl+Q" << true << cancel << false << false;
  QTest::newRow("close box, Yes and saved: closes") << "close box" << true << yes << true << true;
  QTest::newRow("Ctrl+Q, Yes but the save dialog cancelled: stays")
      << "Ctrl+Q" << true << yes << false << false;
}

void FrameTest::closingAsksAboutChanges() {
  QFETCH(QString, how);
  QFETCH(bool, changed);
  QFETCH(int, answer);
  QFETCH(bool, saveConfirmed);
  QFETCH(bool, closed);
  Window w;
  w.TypePassword("pw");
  if (changed) w.TypeText("unsaved");
  // Fills the session's container buffer, so that finding it empty after closing shows that
  // closing emptied it. Without this the check could pass on a buffer that was never used.
  w->session().SealText(w->EditorText());
  // An answer is queued only where a question is due. The -1 of the unchanged rows is no Answer
  // value and must not reach the cast.
  if (answer >= 0) w.dialogs().yesNoCancelAnswers.push_back(Answer(answer));
  const std::string path = w.Path("kept.sec");
  if (saveConfirmed) w.dialogs().saveChoices.push_back(path);
  w.ConfirmPassword("pw");
  if (how == "Ctrl+Q") QTest::keyClick(w[MemoEditor], Qt::Key_Q, Qt::ControlModifier);
  if (how == "close box") w->close();
  if (how == "Close button") QTest::mouseClick(w[btnExit], Qt::LeftButton);
  if (how == "Exit") w[mnuClose]->trigger();

  // One question for changed text and none otherwise. The exact count also catches a way of
  // closing that asks twice, once in the command and again as the window closes.
  QCOMPARE(w.dialogs().Of("yesnocancel").size(), changed ? 1u : 0u);
  if (changed)
    QCOMPARE(w.dialogs().Of("yesnocancel")[0].text, std::string("Save changes to Untitled?"));
  QCOMPARE(!w->isVisible(), closed);
  // The file must exist exactly when a path was confirmed: neither No, Cancel nor a cancelled save
  // dialog may leave one behind.
  QCOMPARE(Exists(path), saveConfirmed);
  QVERIFY(w.dialogs().Of("error").empty());
  if (closed) {
    // The buffer is emptied.
    QCOMPARE(w->session().ContainerBufferSize(), 0u);
  } else {
    QCOMPARE(w.EditorText(), QString("unsaved"));
  }
}

// Every button and field tells assistive tools its name and what it does,
// as read through Qt's accessibility interface.
void FrameTest::everyControlIsNamedAndDescribed() {
  Window w;
  // The find bar and the About window are opened first, because controls that are themselves
  // hidden are passed over below.
  w[actReplace]->trigger();  // the find bar with its replace row
  w[mnuAbout]->trigger();
  TPasswordDialog confirm(&w.form(), "Confirm password", "Type the password again:");
  QStringList unnamed;
  for (QWidget* top : {static_cast<QWidget*>(&w.form()), static_cast<QWidget*>(w[AboutForm]),
                       static_cast<QWidget*>(&confirm)}) {
    QList<QWidget*> controls = top->findChildren<QWidget*>();
    for (QWidget* c : controls) {
      // The isHidden() test that follows looks at the widget's own state and not at its page, so
      // controls on tabs that are not in front are examined too.
      const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                           qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QProgressBar*>(c);
      // Parts that Qt keeps hidden (a tab bar's scroll arrows) are not there.
      if (!control || c->isHidden()) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
      QVERIFY(a != nullptr);
      if (a->text(QAccessible::Name).isEmpty() || a->text(QAccessible::Description).isEmpty()) {
        // Offenders are collected rather than failed one by one, so a single run lists them
        // together, each with its object name and class.
        unnamed << c->objectName() + " (" + c->metaObject()->className() + ")";
      }
    }
  }
  QCOMPARE(unnamed, QStringList());
  QCOMPARE(QAccessible::queryAccessibleInterface(w[pwEdit])->text(QAccessible::Name),
           QString("Password"));
  // The button's caption has a line break between the words, "Encrypt\nFiles". Its accessible name
  // must have a blank there.
  QCOMPARE(QAccessible::queryAccessibleInterface(w[btnEncrypt])->text(QAccessible::Name),
           QString("Encrypt Files"));
}

// At the smallest size the window can be given, every control of every tab
// shows whole, at its full size, inside its tab and the window.
void FrameTest::minimumSizeKeepsEveryControlVisible() {
  Window w;
  // The size at which the last file button used to be cut off.
  w->resize(318, 230);
  // The size asked for is below the minimum, so Qt holds the window at its minimum. Waiting for
  // equality makes sure that the checks below run at that size.
  QTRY_COMPARE(w->size(), w->minimumSize());
  // The outer index is the tab's index, so the order of these lists must follow the order of the
  // tabs.
  const QList<QList<QWidget*>> tabs = {
      {w[btnNew], w[btnOpenEditor], w[btnSaveEditor], w[MemoEditor]},
      {w[btnEncrypt], w[btnDecryptFiles], w[btnSecureDelete], w[ProgressBar1]},
      {w[MemoLog]}};
  for (int tab = 0; tab < tabs.size(); ++tab) {
    w[PageControl1]->setCurrentIndex(tab);
    QWidget* page = w[PageControl1]->currentWidget();
    QTest::qWait(0);  // the page is laid out when it is shown
    // The password field, the Close button and the status line are added for each tab, since they
    // have to stay visible whichever one is in front.
    for (QWidget* c : tabs[tab] + QList<QWidget*>{w[pwEdit], w[btnExit], w[StatusLine]}) {
      const QRect inWindow(c->mapTo(&w.form(), QPoint(0, 0)), c->size());
      QVERIFY2(w->rect().contains(inWindow), qPrintable(c->objectName()));
      // Only controls that belong to the page are measured against it; the shared ones were
      // checked against the window alone.
      if (page->isAncestorOf(c)) {
        QVERIFY2(page->rect().contains(QRect(c->mapTo(page, QPoint(0, 0)), c->size())),
                 qPrintable(c->objectName()));
      }
      // Nothing squeezed below what it needs.
      QVERIFY2(c->width() >= c->minimumSize().width() && c->height() >= c->minimumSize().height(),
               qPrintable(c->objectName()));
      // The minimum size may be 0 where none was set, so the height is also held against what the
      // control's own content asks for.
      QVERIFY2(c->height() >= c->minimumSizeHint().height(), qPrintable(c->objectName()));
    }
  }
  // The file buttons side by side, none over another.
  QVERIFY(w[btnEncrypt]->geometry().right() < w[btnDecryptFiles]->geometry().left());
  // right() is the last column inside a button, so a strict "less than" means that the two share
  // no column.
  QVERIFY(w[btnDecryptFiles]->geometry().right() < w[btnSecureDelete]->geometry().left());
}

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
