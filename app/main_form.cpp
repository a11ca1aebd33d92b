// The main window's frame: construction and layout, the commands from their
// table, the one function that applies the window's state, the password
// field, the log, and the host operations the container code calls.
#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/about_form.h"
#include "app/batch/batch_part.h"
#include "app/command_table.h"
#include "app/common/control_setup.h"
#include "app/common/explained_error.h"
#include "app/common/secret_clipboard.h"
#include "app/common/silent_abort.h"
#include "app/common/status_line.h"
#include "app/dialogs/password_field.h"
#include "app/dialogs/qt_dialogs.h"
#include "app/editor/find_bar.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_part.h"
#include "platform/escaped_text.h"
#include "platform/secure_zero.h"
#include "platform/wiped.h"

namespace quillbox::app {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString TimeOfDay() {
  return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// What an error box says: the command, the file it was working on, and the
// error's own message (which may name the file too, or nothing at all).
std::string ErrorText(const std::string& command, const std::string& file,
                      const std::string& message) {
  std::string text = command.empty() ? std::string("The command") : command;
  text += " failed";
  if (!file.empty()) text += " on " + file;
  return text + ":\n" + message;
}

// Files dragged over a tab's header bring that tab forward, so that they can
// be dropped on it; the header itself takes no drop.
class TabForwardOnDrag : public QObject {
 public:
  explicit TabForwardOnDrag(QTabBar* tabs) : QObject(tabs), tabs_(tabs) {
    tabs->setAcceptDrops(true);
    tabs->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != tabs_) return false;
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove) return false;
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!drag->mimeData()->hasUrls()) return false;
    const int tab = tabs_->tabAt(drag->position().toPoint());
    if (tab >= 0 && tabs_->isTabEnabled(tab)) tabs_->setCurrentIndex(tab);
    // Accepted, so that the drag goes on to the page: a drag that enters a
    // widget refused gets no further move events there.
    drag->acceptProposedAction();
    return true;
  }

 private:
  QTabBar* tabs_;
};

}  // namespace

TMainForm::TMainForm(std::unique_ptr<Dialogs> dialogs) : dialogs_(std::move(dialogs)) {
  setObjectName("MainForm");
  if (!dialogs_) dialogs_ = std::make_unique<QtDialogs>(this);
  setWindowIcon(ProgramIcon());
  editor_ = new TEditorPart(*this, this);
  batch_ = new TBatchPart(*this, this);
  lock_ = new TLockPart(*this, this);
  BuildLayout();
  BuildCommands();
  Connect();
  FormCreate();
  AboutForm = new TAboutForm(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildLayout() {
  resize(550, 394);
  // The window's usual place, when the screen has room for it.
  const QRect usual(635, 287, 550, 394);
  if (screen() != nullptr && screen()->availableGeometry().contains(usual)) {
    move(usual.topLeft());
  }

  ClientPages = new QStackedWidget(this);
  ClientPages->setObjectName("ClientPages");
  setCentralWidget(ClientPages);
  auto* client = new QWidget(ClientPages);
  client->setObjectName("ClientPage");
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ClientPages->addWidget(client);
  ClientPages->addWidget(lock_->LockPanel);

  BuildPasswordPanel();
  column->addWidget(Panel1);
  PageControl1 = new QTabWidget(client);
  PageControl1->setObjectName("PageControl1");
  new TabForwardOnDrag(PageControl1->tabBar());
  column->addWidget(PageControl1, 1);
  PlaceParts();
  BuildLogTab();
  BuildStatusBar();

  OpenDialog1 = new TFileDialog("OpenDialog1", this);
  OpenDialog1->Options = ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist |
                         ofEnableSizing | ofDontAddToRecent | ofViewDetail;
  SaveFileDialog1 = new TFileDialog("SaveFileDialog1", this);
  SaveFileDialog1->Filter = "Encrypted File|*.sec";
  SaveFileDialog1->Title = "Save As";

  // The password comes first: every command reads it.
  pwEdit->setFocus();
  DescribeControls();
}

// The parts' tabs.
void TMainForm::PlaceParts() {
  PageControl1->addTab(editor_->TabSheetEdit, "Edit &Text");
  PageControl1->addTab(batch_->TabSheetEncrypt, "Encrypt / &Decrypt");
}

// The last message, and beside the editor the cursor's place.
void TMainForm::BuildStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(21);
  setStatusBar(StatusBar1);
  StatusLine_ = new TStatusLine(StatusBar1);
  StatusBar1->addPermanentWidget(StatusLine_, 1);
  StatusBar1->addPermanentWidget(editor_->StatusCursor);
}

void TMainForm::BuildPasswordPanel() {
  Panel1 = new QWidget;
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(50);
  Panel1->setFocusPolicy(Qt::ClickFocus);
  auto* top = new QHBoxLayout(Panel1);
  top->setContentsMargins(8, 1, 1, 1);
  top->setSpacing(0);
  pwEdit = new QLineEdit(Panel1);
  pwEdit->setObjectName("pwEdit");
  pwEdit->setFixedSize(210, 27);
  pwEdit->setToolTip("Password");
  pwEdit->setPlaceholderText("Password");
  AddShowHideToggle(pwEdit);
  btnExit = PictureButton(Panel1, "btnExit", "Close", PictureId::Exit, QSize(99, 48), 25);
  top->addWidget(pwEdit, 0, Qt::AlignVCenter);
  top->addStretch(1);
  top->addWidget(btnExit);
}

void TMainForm::BuildLogTab() {
  TabSheetLog = new QWidget;
  TabSheetLog->setObjectName("TabSheetLog");
  auto* logColumn = new QVBoxLayout(TabSheetLog);
  logColumn->setContentsMargins(0, 0, 0, 0);
  MemoLog = new QPlainTextEdit(TabSheetLog);
  MemoLog->setObjectName("MemoLog");
  // What happened is not for changing: the log takes no typing, and its
  // long lines (paths) wrap rather than hide off the right edge.
  MemoLog->setReadOnly(true);
  MemoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  logColumn->addWidget(MemoLog);
  PageControl1->addTab(TabSheetLog, "&Log");
}

void TMainForm::BuildCommands() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  MenuFile = MainMenu1->addMenu("&File");
  MenuFile->setObjectName("MenuFile");
  MenuEdit = MainMenu1->addMenu("&Edit");
  MenuEdit->setObjectName("MenuEdit");
  MenuView = MainMenu1->addMenu("&View");
  MenuView->setObjectName("MenuView");
  MenuOptions = MainMenu1->addMenu("&Options");
  MenuOptions->setObjectName("MenuOptions");
  std::vector<CommandRow> partRows = editor_->Commands();
  for (CommandRow& row : batch_->Commands()) partRows.push_back(std::move(row));
  for (CommandRow& row : lock_->Commands()) partRows.push_back(std::move(row));
  commands_ = CommandTable(*this, std::move(partRows));
  for (const CommandRow& row : commands_) {
    QMenu* menu = MenuOf(row.place);
    const auto slot = [this, command = row.command, handler = row.handler](bool checked) {
      Guard(command, [&] { handler(checked); });
    };
    if (row.submenu != nullptr) {
      QMenu* submenu = menu->addMenu(row.caption);
      submenu->setObjectName(row.name);
      submenu->menuAction()->setObjectName(row.name);
      actions_[row.name] = submenu->menuAction();
      row.submenu(submenu);
      continue;
    }
    if (QAction* action = MakeAction(row, menu)) {
      if (row.handler != nullptr) connect(action, &QAction::triggered, this, slot);
    }
    if (row.button != nullptr) {
      auto* button = findChild<QPushButton*>(row.button);
      connect(button, &QPushButton::clicked, this, slot);
      if (row.description != nullptr) {
        const std::string description =
            std::string(row.description) + (row.asks ? "; it asks before it acts" : "");
        button->setAccessibleName(row.command);
        button->setAccessibleDescription(QString::fromStdString(description));
      }
    }
  }
  KeepFrameActions();
}

void TMainForm::KeepFrameActions() {
  Separator1 = Action("Separator1");
  Separator3 = Action("Separator3");
  mnuClose = Action("mnuClose");
  mnuEncryptFileNames = Action("mnuEncryptFileNames");
  Separator2 = Action("Separator2");
  mnuAbout = Action("mnuAbout");
}

QMenu* TMainForm::MenuOf(Place place) const {
  switch (place) {
    case Place::FileMenu:
      return MenuFile;
    case Place::EditMenu:
      return MenuEdit;
    case Place::ViewMenu:
      return MenuView;
    case Place::OptionsMenu:
      return MenuOptions;
    default:
      return nullptr;
  }
}

// The row's action in `menu`, on the window or on the editor's tab, as its
// place says; nothing for a row that only a button runs.
QAction* TMainForm::MakeAction(const CommandRow& row, QMenu* menu) {
  QAction* action = nullptr;
  if (menu != nullptr) {
    action = row.caption == nullptr ? menu->addSeparator() : menu->addAction(row.caption);
  } else if (row.place == Place::Window) {
    action = WindowAction(this, row.name, row.caption, QList<QKeySequence>());
  } else if (row.place == Place::EditorTab) {
    action = new QAction(row.caption, editor_->TabSheetEdit);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    editor_->TabSheetEdit->addAction(action);
  }
  if (action == nullptr) return nullptr;
  action->setObjectName(row.name);
  action->setShortcuts(QList<QKeySequence>(row.keys.begin(), row.keys.end()));
  action->setCheckable(row.checkable);
  if (row.hint != nullptr) {
    action->setToolTip(row.hint);
    if (menu != nullptr) menu->setToolTipsVisible(true);
  }
  actions_[row.name] = action;
  return action;
}

QAction* TMainForm::Action(const std::string& name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? nullptr : found->second;
}

void TMainForm::ChangeState(const std::function<void(WindowState&)>& change) {
  change(state_);
  ApplyState();
}

// One function decides what is available: every command from its row, and
// the controls that follow the same state (see window_state.h).
void TMainForm::ApplyState() {
  for (const CommandRow& row : commands_) {
    const bool available = Available(row.when, state_);
    if (QAction* action = Action(row.name)) action->setEnabled(available);
    if (row.button != nullptr) findChild<QPushButton*>(row.button)->setEnabled(available);
  }
  lock_->FollowState(state_);
  MainMenu1->setEnabled(Available(When::Unlocked, state_));
  StatusLine_->setVisible(Available(When::Unlocked, state_));
  editor_->FollowState(state_);
  batch_->FollowState(state_);
  pwEdit->setReadOnly(PasswordReadOnly(state_));
}

void TMainForm::actMenuBarClick() {
  MainMenu1->setActiveAction(MenuFile->menuAction());
}

void TMainForm::StepTab(int step) {
  const int count = PageControl1->count();
  PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
}

// The connections that are no command of the table.
void TMainForm::Connect() {
  connect(pwEdit, &QLineEdit::returnPressed, this, [this] { pwEditReturnPressed(); });
  const auto showCursor = [this] { Guard("Show", [this] { editor_->ShowStatusCursor(); }); };
  connect(PageControl1, &QTabWidget::currentChanged, editor_, showCursor);
  connect(ClientPages, &QStackedWidget::currentChanged, editor_, showCursor);
  // What acts on the editor is offered only beside it.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    const bool shown = PageShown(editor_->TabSheetEdit);
    if (shown != state_.editorTabShown) {
      ChangeState([shown](WindowState& state) { state.editorTabShown = shown; });
    }
  });
  editor_->ShowStatusCursor();
}

bool TMainForm::Guard(const std::string& command, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const ESilentAbort&) {
    // The user called the command off; nothing to report.
  } catch (const EExplained& e) {
    dialogs_->ShowError(e.what());
  } catch (const std::exception& e) {
    dialogs_->ShowError(ErrorText(command, subject_, e.what()));
  } catch (...) {
    dialogs_->ShowError(ErrorText(command, subject_, "Unknown error"));
  }
  subject_.clear();
  return false;
}

void TMainForm::FormCreate() {
  session_ = std::make_unique<containers::Session>(*this);
  UpdateTitle("Untitled");
}

void TMainForm::FormShow() {
  PageControl1->setCurrentIndex(0);
}

void TMainForm::FormClose() {
  session_->ClearContainerBuffer();
  ClearSecretClipboard();
  AboutForm->hide();
}

void TMainForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) Guard("Show", [this] { FormShow(); });
  QMainWindow::showEvent(event);
}

namespace {

// What a close asked for during an activity waits for. The busy cursor is on
// already, for as long as the activity runs.
const char* ClosingMessage(Activity activity) {
  switch (activity) {
    case Activity::Reading:
      return "Closing once the document is read";
    case Activity::Loading:
      return "Closing once the document is open";
    case Activity::Saving:
      return "Closing once the document is saved";
    default:
      return "Stopping after the current file";
  }
}

}  // namespace

// The Close button, File > Exit (Ctrl+Q) and the window's close box all end
// here, so they behave alike: during a run they stop it after the file in
// hand; otherwise a changed document is asked about first, and Cancel (or a
// save that did not happen) keeps the window open.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (state_.Busy()) {
    // Stopping inside a file would leave it half done; the run stops after
    // it. A document being read is read to its end (and then not shown),
    // one being shown is shown whole, and one being saved is written whole:
    // the window closes when that ends.
    if (!state_.closeWhenIdle) {
      Log(ClosingMessage(state_.activity));
    }
    ChangeState([](WindowState& state) {
      state.closeWhenIdle = true;
      state.RequestStop(StopReason::Closing);
    });
    event->ignore();
    return;
  }
  // Locked, the text cannot be saved before an unlock: the lock asks its own
  // question, one that can be answered without the password.
  const bool mayClose = state_.locked ? Guard("Exit", [this] { lock_->AskBeforeClosing(); })
                                      : Guard("Exit", [this] { editor_->AskSaveChanges(); });
  if (!mayClose) {
    event->ignore();
    // Typing goes on where it went before the question.
    if (state_.locked) lock_->FocusPanel();
    return;
  }
  Guard("Exit", [this] { FormClose(); });
  event->accept();
}

void TMainForm::mnuAboutClick() {
  AboutForm->show();
  AboutForm->raise();
  AboutForm->activateWindow();
}

void TMainForm::mnuEncryptFileNamesClick() {
  if (!mnuEncryptFileNames->isChecked()) return;
  Log("Note: File names will have no indication of their contents, including whether they are "
      "encrypted or not.");
  LogWithSeparator("Take care not to encrypt files more than once.");
}

void TMainForm::OpenAtStart(const std::string& path) {
  editor_->OpenAtStart(path);
}

void TMainForm::FilesChosen(const std::vector<std::string>& paths, bool encrypt) {
  batch_->FilesChosen(paths, encrypt);
}

void TMainForm::UpdateTitle(const std::string& name) {
  editor_->UpdateTitle(name);
}

void TMainForm::SetTitle(const QString& title) {
  setWindowTitle(title);
}

// Every line of the Log and the status bar is written here, escaped once (see
// platform/escaped_text.h): a file name holding a line break or a paragraph
// separator would otherwise add a line of its own making.
void TMainForm::Log(const std::string& message) {
  const QString shown = Q(platform::Escaped(message));
  MemoLog->appendPlainText(TimeOfDay() + " - " + shown);
  StatusLine_->SetMessage(shown);
}

void TMainForm::LogWithSeparator(const std::string& message) {
  const QString shown = Q(platform::Escaped(message));
  MemoLog->appendPlainText(TimeOfDay() + " - " + shown);
  MemoLog->appendPlainText(TimeOfDay() + " " + QString(55, QChar('-')) + " ");
  StatusLine_->SetMessage(shown);
}

bool TMainForm::AskYesNo(const std::string& text) {
  return dialogs_->AskYesNo(text, text);
}

bool TMainForm::PasswordBlank() const {
  const QString text = pwEdit->text();
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

bool TMainForm::PasswordMissing() {
  if (!PasswordBlank()) return false;
  dialogs_->Message("Please enter a password");
  if (pwEdit->isEnabled() && pwEdit->isVisible()) pwEdit->setFocus();
  return true;
}

std::string TMainForm::Password() {
  return pwEdit->text().toStdString();
}

void TMainForm::SetPassword(const QString& text) {
  // setText, unlike clear(), leaves no undo step that would bring it back.
  pwEdit->setText(text);
}

bool TMainForm::PasswordConfirmed() {
  const platform::WipedText password(Password());
  if (confirmedPasswords_.Contains(password.value)) return true;
  // A mistyped confirmation is typed again in the dialog itself: the command
  // that asked goes on once the two match.
  std::optional<ConfirmedAnswer> typed = dialogs_->ConfirmPassword(
      "Confirm password", "Type the password again:", [&password](const std::string& again) {
        return again == password.value;
      });
  if (!typed) return false;
  const platform::WipedText again(typed->password);
  platform::secure_zero(typed->password);
  if (typed->generated) {
    // The person chose the password the dialog made, saw it and has it on the
    // clipboard: it becomes the window's password from here on.
    SetPassword(QString::fromStdString(again.value));
    confirmedPasswords_.Add(again.value);
    Log("A generated password replaces the one typed; it is in the password field and on the "
        "clipboard");
    return true;
  }
  // The dialog gives back only a password that matched; this guards a
  // dialog that did not check, and names no command, which may be a save.
  if (again.value != password.value) {
    const std::string message = "The passwords do not match; nothing was written.";
    dialogs_->Message(message);
    Log(message);
    return false;
  }
  confirmedPasswords_.Add(password.value);
  return true;
}

void TMainForm::PasswordProven(const std::string& password) {
  confirmedPasswords_.Add(password);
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

void TMainForm::pwEditReturnPressed() {
  if (!waiting_ || state_.Busy() || PasswordMissing()) return;
  const std::function<void()> run = std::move(waiting_);
  waiting_ = nullptr;
  // The invitation to type the password is done with.
  StatusLine_->SetMessage(QString());
  Guard(waitingCommand_, run);
}

void TMainForm::ShowProgress(std::int64_t done, std::int64_t total) {
  batch_->ShowProgress(done, total);
}

bool TMainForm::EncryptFileNames() {
  return mnuEncryptFileNames->isChecked();
}

void TMainForm::BeginActivity(Activity activity) {
  ChangeState([activity](WindowState& state) {
    state.activity = activity;
    state.stop = StopReason::None;
  });
}

void TMainForm::EndActivity() {
  const bool closeNow = state_.closeWhenIdle;
  ChangeState([](WindowState& state) {
    state.activity = Activity::Idle;
    state.stop = StopReason::None;
    state.closeWhenIdle = false;
  });
  // Locked meanwhile: a batch needed the password until now.
  if (state_.locked) pwEdit->setText(QString());
  if (closeNow) {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
  }
}

void TMainForm::ShowPage(QWidget* page) {
  PageControl1->setCurrentWidget(page);
}

bool TMainForm::PageShown(QWidget* page) const {
  return PageControl1->currentWidget() == page;
}

void TMainForm::Lock(const std::string& reason) {
  lock_->Lock(reason);
}

void TMainForm::ShowLockPanel(QWidget* panel) {
  ClientPages->setCurrentWidget(panel);
}

bool TMainForm::EditorChanged() const {
  return editor_->Modified() && !editor_->MemoEditor->document()->isEmpty();
}

// Typing goes on where it is expected: the text, or the empty password.
void TMainForm::ShowContent() {
  ClientPages->setCurrentIndex(0);
  QWidget* next = pwEdit->text().isEmpty() ? static_cast<QWidget*>(pwEdit) : editor_->MemoEditor;
  if (!PageShown(editor_->TabSheetEdit)) next = pwEdit;
  next->setFocus(Qt::OtherFocusReason);
}

// A dialog of ours that is open when the window locks gets its most cautious
// answer (cancelled, No); the About window is hidden.
void TMainForm::CancelOpenDialogs() {
  AboutForm->hide();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog == nullptr || !dialog->isVisible()) continue;
    // isAncestorOf stops at window borders; a dialog is a window of its own.
    for (QWidget* owner = dialog->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
      if (owner == this) {
        dialog->reject();
        break;
      }
    }
  }
}

void TMainForm::SecureDeleteFile(const std::string& path) {
  batch_->SecureDeleteFile(path);
}

}  // namespace quillbox::app
