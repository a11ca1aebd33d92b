// The main window's frame: construction and layout, the title, the log, the
// password check, the progress bar, and the host operations the container
// code calls.
#include "app/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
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
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/about_form.h"
#include "app/batch/drop_target.h"
#include "app/command_table.h"
#include "app/control_setup.h"
#include "app/dialogs/password_field.h"
#include "app/dialogs/qt_dialogs.h"
#include "app/editor/memo_editor.h"
#include "app/editor/secret_clipboard.h"
#include "app/lock/idle_watch.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_settings.h"
#include "app/lock/lock_signals.h"
#include "app/pictures.h"
#include "app/silent_abort.h"
#include "app/status_line.h"
#include "platform/secure_zero.h"
#include "platform/version.h"

namespace quillbox::app {
namespace {

constexpr const char* kDropHint = "Drop files or folders here to encrypt or decrypt them";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::vector<std::string> StdPaths(const QStringList& paths) {
  std::vector<std::string> result;
  for (const QString& path : paths) result.push_back(path.toStdString());
  return result;
}

QString TimeOfDay() {
  return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

QPushButton* PictureButton(QWidget* parent, const char* name, const char* caption, PictureId id,
                           QSize box, int pictureSide) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setFixedSize(box);
  const QSize pictureSize(pictureSide, pictureSide);
  button->setIcon(Picture(id, pictureSize));
  button->setIconSize(pictureSize);
  return button;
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
  IdleWatch = new TIdleWatch(this);
  IdleWatch->setObjectName("IdleWatch");
  LockSignals = new TLockSignals(this);
  LockSignals->setObjectName("LockSignals");
  BuildLayout();
  BuildEditorView();
  BuildCommands();
  Connect();
  ConnectEditorView();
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
  LockPanel = new TLockPanel(ClientPages);
  ClientPages->addWidget(LockPanel);

  Panel1 = new QWidget(client);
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
  pwShow = AddShowHideToggle(pwEdit);
  btnExit = PictureButton(Panel1, "btnExit", "Close", PictureId::Exit, QSize(99, 48), 25);
  top->addWidget(pwEdit, 0, Qt::AlignVCenter);
  top->addStretch(1);
  top->addWidget(btnExit);
  column->addWidget(Panel1);

  PageControl1 = new QTabWidget(client);
  PageControl1->setObjectName("PageControl1");
  new TabForwardOnDrag(PageControl1->tabBar());
  column->addWidget(PageControl1, 1);
  BuildEditTab();
  BuildFileTab();
  BuildLogTab();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(21);
  setStatusBar(StatusBar1);
  StatusLine = new TStatusLine(StatusBar1);
  StatusBar1->addPermanentWidget(StatusLine, 1);

  OpenDialog1 = new TFileDialog("OpenDialog1", this);
  OpenDialog1->Options = ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist |
                         ofEnableSizing | ofDontAddToRecent | ofViewDetail;
  SaveFileDialog1 = new TFileDialog("SaveFileDialog1", this);
  SaveFileDialog1->Filter = "Encrypted File|*.sec";

  // The password comes first: every command reads it.
  pwEdit->setFocus();
  DescribeControls();
}

void TMainForm::BuildEditTab() {
  TabSheetEdit = new QWidget;
  TabSheetEdit->setObjectName("TabSheetEdit");
  auto* editColumn = new QVBoxLayout(TabSheetEdit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  editColumn->setSpacing(0);
  Panel2 = new QWidget(TabSheetEdit);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(40);
  auto* editButtons = new QHBoxLayout(Panel2);
  editButtons->setContentsMargins(1, 1, 1, 1);
  editButtons->setSpacing(0);
  const QSize editButton(95, 38);
  btnNew = PictureButton(Panel2, "btnNew", "New", PictureId::New, editButton, 25);
  btnOpenEditor = PictureButton(Panel2, "btnOpenEditor", "Open", PictureId::Open, editButton, 25);
  btnSaveEditor = PictureButton(Panel2, "btnSaveEditor", "Save", PictureId::Save, editButton, 25);
  editButtons->addWidget(btnNew);
  editButtons->addWidget(btnOpenEditor);
  editButtons->addWidget(btnSaveEditor);
  editButtons->addStretch(1);
  editColumn->addWidget(Panel2);
  MemoEditor = new TMemoEditor(TabSheetEdit);
  MemoEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MemoEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  editColumn->addWidget(MemoEditor, 1);
  auto* editorDrops = new TDropTarget(MemoEditor->viewport());
  editorDrops->setObjectName("EditorDrops");
  connect(editorDrops, &TDropTarget::Dropped, this, [this](const QStringList& paths) {
    Guard("Open", [&] { FileDroppedOnEditor(StdPaths(paths)); });
  });
  PageControl1->addTab(TabSheetEdit, "Edit Text");
}

void TMainForm::BuildFileTab() {
  TabSheetEncrypt = new QWidget;
  TabSheetEncrypt->setObjectName("TabSheetEncrypt");
  auto* encryptColumn = new QVBoxLayout(TabSheetEncrypt);
  encryptColumn->setContentsMargins(0, 0, 0, 0);
  encryptColumn->setSpacing(0);
  // The buttons keep their places (8, 128 and 248 from the left, 8 from the
  // top) in a row that the window cannot be made too narrow for.
  auto* fileButtons = new QWidget(TabSheetEncrypt);
  fileButtons->setObjectName("fileButtons");
  auto* fileRow = new QHBoxLayout(fileButtons);
  fileRow->setContentsMargins(8, 8, 8, 8);
  fileRow->setSpacing(8);
  const QSize fileButton(112, 71);
  btnEncrypt = PictureButton(fileButtons, "btnEncrypt", "Encrypt\nFiles", PictureId::Encrypt,
                             fileButton, 25);
  btnDecryptFiles = PictureButton(fileButtons, "btnDecryptFiles", "Decrypt\nFiles",
                                  PictureId::Decrypt, fileButton, 25);
  btnSecureDelete = PictureButton(fileButtons, "btnSecureDelete", "Secure\nDelete",
                                  PictureId::SecureDelete, fileButton, 26);
  for (QPushButton* button : {btnEncrypt, btnDecryptFiles, btnSecureDelete}) {
    fileRow->addWidget(button, 0, Qt::AlignTop);
  }
  fileRow->addStretch(1);
  encryptColumn->addWidget(fileButtons);
  // The free part of the tab says what a drop does, and lights up while
  // files are dragged over the tab.
  auto* hint = new QLabel(kDropHint, TabSheetEncrypt);
  hint->setObjectName("DropHint");
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  hint->setMinimumHeight(0);
  hint->setStyleSheet(
      "QLabel { color: palette(mid); margin: 0 8px 8px 8px; }"
      "QLabel[dragging=\"true\"] { color: palette(highlighted-text);"
      " background: palette(highlight); border-radius: 6px; }");
  DropHint = hint;
  encryptColumn->addWidget(DropHint, 1);
  auto* progressRow = new QHBoxLayout;
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->setSpacing(4);
  ProgressBar1 = new QProgressBar(TabSheetEncrypt);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setFixedHeight(20);
  ProgressBar1->setRange(0, 100);
  ClearProgressBar();
  ProgressBar1->hide();
  progressRow->addWidget(ProgressBar1, 1);
  btnCancel = new QPushButton("Cancel", TabSheetEncrypt);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setFixedHeight(20);
  btnCancel->hide();
  progressRow->addWidget(btnCancel);
  encryptColumn->addLayout(progressRow);
  auto* encryptDrops = new TDropTarget(TabSheetEncrypt);
  encryptDrops->setObjectName("EncryptDrops");
  connect(encryptDrops, &TDropTarget::Entered, this, &TMainForm::ShowDropHint);
  connect(encryptDrops, &TDropTarget::Left, this, [this] { ShowDropHint(0); });
  connect(encryptDrops, &TDropTarget::Dropped, this, [this](const QStringList& paths) {
    Guard("Drop", [&] { FilesDropped(StdPaths(paths)); });
  });
  PageControl1->addTab(TabSheetEncrypt, "Encrypt / Decrypt");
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
  PageControl1->addTab(TabSheetLog, "Log");
}

void TMainForm::ShowDropHint(int dragging) {
  DropHint->setProperty("dragging", dragging > 0);
  DropHint->setText(dragging == 0 ? QString(kDropHint)
                    : dragging == 1
                        ? QString("Drop to encrypt or decrypt this item")
                        : QString("Drop to encrypt or decrypt these %1 items").arg(dragging));
  // The style sheet picks its rule by the property only when polished anew.
  DropHint->style()->polish(DropHint);
}

void TMainForm::BuildCommands() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  MenuFile = MainMenu1->addMenu("&File");
  MenuFile->setObjectName("MenuFile");
  MenuOptions = MainMenu1->addMenu("&Options");
  MenuOptions->setObjectName("MenuOptions");
  for (const CommandRow& row : CommandRows()) {
    QMenu* menu = row.place == Place::FileMenu      ? MenuFile
                  : row.place == Place::OptionsMenu ? MenuOptions
                                                    : nullptr;
    if (row.submenu != nullptr) {
      QMenu* submenu = menu->addMenu(row.caption);
      submenu->setObjectName(row.name);
      submenu->menuAction()->setObjectName(row.name);
      this->*row.submenu = submenu;
      continue;
    }
    QAction* action = nullptr;
    if (menu != nullptr) {
      action = row.caption == nullptr ? menu->addSeparator() : menu->addAction(row.caption);
    } else if (row.place == Place::Window) {
      action = WindowAction(this, row.name, row.caption, QList<QKeySequence>());
    } else if (row.place == Place::EditorTab) {
      action = new QAction(row.caption, TabSheetEdit);
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      TabSheetEdit->addAction(action);
    }
    if (action != nullptr) {
      action->setObjectName(row.name);
      action->setShortcuts(QList<QKeySequence>(row.keys.begin(), row.keys.end()));
      action->setCheckable(row.checkable);
      if (row.hint != nullptr) {
        action->setToolTip(row.hint);
        if (menu != nullptr) menu->setToolTipsVisible(true);
      }
      this->*row.action = action;
      if (row.handler != nullptr) {
        connect(action, &QAction::triggered, this, Guarded(row.command, row.handler));
      }
    }
    if (row.button != nullptr) {
      auto* button = findChild<QPushButton*>(row.button);
      connect(button, &QPushButton::clicked, this, Guarded(row.command, row.handler));
      if (row.description != nullptr) {
        const std::string description =
            std::string(row.description) + (row.asks ? "; it asks before it acts" : "");
        button->setAccessibleName(row.command);
        button->setAccessibleDescription(QString::fromStdString(description));
      }
    }
  }
  BuildLockAfterMenu();
}

// One function decides what is available: every command from its row, and
// the controls that follow the same state.
void TMainForm::ApplyState() {
  for (const CommandRow& row : CommandRows()) {
    const bool available = Available(row.when, state_);
    if (row.action != nullptr) (this->*row.action)->setEnabled(available);
    if (row.submenu != nullptr) (this->*row.submenu)->menuAction()->setEnabled(available);
    if (row.button != nullptr) findChild<QPushButton*>(row.button)->setEnabled(available);
  }
  for (QAction* item : mnuLockAfter) item->setEnabled(!state_.locked);
  MainMenu1->setEnabled(!state_.locked);
  StatusLine->setVisible(!state_.locked);
  // Drops start batches and opens; while something runs they are refused,
  // and the hint that invites them is gone.
  const bool idle = Available(When::Idle, state_);
  TabSheetEncrypt->setAcceptDrops(idle);
  MemoEditor->viewport()->setAcceptDrops(idle);
  if (idle) {
    ShowDropHint(0);
  } else {
    DropHint->setText(QString());
  }
  // A run reads the password afresh for each file, so it must not change.
  pwEdit->setReadOnly(state_.Busy());
  MemoEditor->setReadOnly(state_.activity == Activity::Loading);
  // The bar and Cancel belong to a run; between runs an empty bar would
  // look like a field to type into.
  btnCancel->setVisible(state_.activity == Activity::Batch);
  ProgressBar1->setVisible(state_.activity == Activity::Batch);
}

void TMainForm::actMenuBarClick() {
  MainMenu1->setActiveAction(MenuFile->menuAction());
}

// The connections that are no command of the table: signals of the parts.
void TMainForm::Connect() {
  connect(pwEdit, &QLineEdit::returnPressed, this, [this] { pwEditReturnPressed(); });
  for (QAction* item : mnuLockAfter) {
    connect(item, &QAction::triggered, this, [this, item] {
      Guard("Lock After", [this, item] { mnuLockAfterClick(item->data().toInt()); });
    });
  }
  connect(IdleWatch, &TIdleWatch::Idle, this, [this] {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(IdleWatch->Interval());
    Guard("Lock", [&] { Lock("no input for " + std::to_string(minutes.count()) + " min"); });
  });
  connect(LockSignals, &TLockSignals::LockRequested, this,
          [this](const QString& reason) { Guard("Lock", [&] { Lock(reason.toStdString()); }); });
  connect(MemoEditor, &QPlainTextEdit::textChanged, this,
          Guarded("Edit", &TMainForm::MemoEditorChange));
  // The flag can change after the text (typing, undo), and the title shows it.
  connect(MemoEditor->document(), &QTextDocument::modificationChanged, this,
          Guarded("Edit", &TMainForm::MemoEditorChange));
}

// `command` is how the user knows the command: the error box names it.
std::function<void()> TMainForm::Guarded(const char* command, void (TMainForm::*handler)()) {
  return [this, command, handler] { Guard(command, [this, handler] { (this->*handler)(); }); };
}

bool TMainForm::Guard(const std::string& command, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const ESilentAbort&) {
    // The user called the command off; nothing to report.
  } catch (const std::exception& e) {
    dialogs_->ShowError(ErrorText(command, subject_, e.what()));
  } catch (...) {
    dialogs_->ShowError(ErrorText(command, subject_, "Unknown error"));
  }
  subject_.clear();
  return false;
}

TMainForm::Subject::Subject(TMainForm& form, const std::string& path)
    : form_(form), previous_(form.subject_), exceptions_(std::uncaught_exceptions()) {
  form_.subject_ = path;
}

TMainForm::Subject::~Subject() {
  if (std::uncaught_exceptions() > exceptions_) return;
  form_.subject_ = previous_;
}

void TMainForm::FormCreate() {
  session_ = std::make_unique<containers::Session>(*this);
  ApplyLockMinutes(LoadLockMinutes());
  UpdateTitle("Untitled");
}

void TMainForm::FormShow() {
  PageControl1->setCurrentIndex(0);
}

void TMainForm::FormClose() {
  session_->ContainerBuffer.Clear();
  ClearSecretClipboard();
  AboutForm->hide();
}

void TMainForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) Guard("Show", [this] { FormShow(); });
  QMainWindow::showEvent(event);
}

// The Close button, File > Exit (Ctrl+Q) and the window's close box all end
// here, so they behave alike: during a run they stop it after the file in
// hand; otherwise a changed document is asked about first, and Cancel (or a
// save that did not happen) keeps the window open.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (state_.Busy()) {
    // Stopping inside a file would leave it half done; the run stops after
    // it. A document being shown is shown whole first.
    if (!state_.closeWhenIdle) {
      Log(state_.activity == Activity::Loading ? "Closing once the document is open"
                                               : "Stopping after the current file");
    }
    state_.closeWhenIdle = true;
    state_.RequestStop(StopReason::Closing);
    event->ignore();
    return;
  }
  if (!Guard("Exit", [this] { AskSaveChanges(); })) {
    event->ignore();
    // Typing goes on where it went before the question.
    if (state_.locked) {
      LockPanel->edUnlockPassword->isVisible() ? LockPanel->edUnlockPassword->setFocus()
                                               : LockPanel->setFocus();
    }
    return;
  }
  Guard("Exit", [this] { FormClose(); });
  event->accept();
}

void TMainForm::MemoEditorChange() {
  // A document being shown is not a change; the title follows once it shows.
  if (state_.activity == Activity::Loading) return;
  UpdateTitle(currentFileName_);
}

void TMainForm::btnExitClick() {
  close();
}

void TMainForm::mnuCloseClick() {
  close();
}

void TMainForm::mnuAboutClick() {
  AboutForm->show();
  AboutForm->raise();
  AboutForm->activateWindow();
}

void TMainForm::UpdateTitle(const std::string& name) {
  std::string suffix = " (not modified) ";
  std::string separator = " - ";
  if (!name.empty()) {
    if (MemoEditor->document()->isModified()) suffix = " (modified)";
    currentFileName_ = name;
  } else {
    suffix.clear();
    separator.clear();
  }
  setWindowTitle(Q(std::string("Quillbox L V") + platform::kVersion + separator + name + suffix));
}

void TMainForm::Log(const std::string& message) {
  MemoLog->appendPlainText(TimeOfDay() + " - " + Q(message));
  StatusLine->SetMessage(Q(message));
}

void TMainForm::LogWithSeparator(const std::string& message) {
  MemoLog->appendPlainText(TimeOfDay() + " - " + Q(message));
  MemoLog->appendPlainText(TimeOfDay() + " " + QString(55, QChar('-')) + " ");
  StatusLine->SetMessage(Q(message));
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

void TMainForm::ShowProgress(std::int64_t done, std::int64_t total) {
  // Within a batch the container operations report on the file in hand; the
  // bar shows the whole batch.
  if (batch_) {
    MoveProgressBar(static_cast<std::int64_t>(batch_->Within(done, total)),
                    static_cast<std::int64_t>(batch_->Total()));
    return;
  }
  MoveProgressBar(done, total);
}

void TMainForm::MoveProgressBar(std::int64_t done, std::int64_t total) {
  if (total == 0) total = 1;
  // Rounded to nearest, halves to the even neighbour (the default mode).
  const double position =
      std::nearbyint(static_cast<double>(done) / static_cast<double>(total) * 100.0);
  // The bar cannot hold a value outside its range; past its end it shows full.
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setValue(static_cast<int>(std::clamp(position, 0.0, 100.0)));
  ProcessMessages();
}

void TMainForm::ClearProgressBar() {
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setValue(0);
}

std::string TMainForm::Password() {
  return pwEdit->text().toStdString();
}

bool TMainForm::EncryptFileNames() {
  return mnuEncryptFileNames->isChecked();
}

void TMainForm::ProcessMessages() {
  QCoreApplication::processEvents();
}

std::string TMainForm::EditorText() {
  // The raw text keeps what the plain-text form would change (no-break
  // spaces, line separators); only the breaks between lines become LF.
  QString text = MemoEditor->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QChar('\n'));
  return text.toStdString();
}

void TMainForm::SetEditorText(const std::string& text) {
  {
    const QSignalBlocker quiet(MemoEditor);
    if (text.size() <= kEditorSliceBytes) {
      MemoEditor->setPlainText(Q(text));
    } else {
      ShowTextInSlices(text);
    }
  }
  MemoEditor->document()->setModified(false);
  MemoEditorChange();
  // The cursor moved to the start unseen (the editor's signals were quiet).
  MemoEditorCursorMove();
}

void TMainForm::BeginActivity(Activity activity) {
  state_.activity = activity;
  state_.stop = StopReason::None;
  ApplyState();
}

void TMainForm::EndActivity() {
  state_.activity = Activity::Idle;
  state_.stop = StopReason::None;
  ApplyState();
  // Locked meanwhile: a batch needed the password until now.
  if (state_.locked) pwEdit->setText(QString());
  if (state_.closeWhenIdle) {
    state_.closeWhenIdle = false;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
  }
}

void TMainForm::SetModified(bool modified) {
  MemoEditor->document()->setModified(modified);
}

}  // namespace quillbox::app
