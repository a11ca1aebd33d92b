#include "app/batch/batch_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/batch/batch_part.h"
#include "app/dialogs/password_field.h"
#include "app/dialogs/strength_meter.h"
#include "containers/batch/file_batch.h"
#include "platform/file_name.h"

namespace quillbox::app {
namespace {

// Up to this many items are named one by one.
constexpr std::size_t kItemsNamed = 3;
constexpr int kDialogWidth = 440;

// The design's two notes on hidden names, as the window logs them.
constexpr const char* kNamesWarning =
    "Note: File names will have no indication of their contents, including whether they are "
    "encrypted or not.\nTake care not to encrypt files more than once.";

// What the user sees of a path: absolute (a file manager may pass a relative
// one), without a trailing slash. Nothing is resolved: links stay links.
std::string Absolute(const std::string& path) {
  std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

bool AnyFolder(const std::vector<std::string>& paths) {
  return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
  });
}

bool Blank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

// What the command takes up of the items and what it leaves as it is, as
// the window's question for the same items says it; empty when it takes
// them all.
QString LeftAlone(const std::vector<std::string>& paths, bool encrypt, bool& nothingTaken) {
  const containers::ContainerCount count = containers::CountContainers(paths, !encrypt);
  const std::size_t taken = encrypt ? count.plain : count.encrypted;
  const std::size_t left = encrypt ? count.encrypted : count.plain;
  nothingTaken = taken == 0;
  if (nothingTaken) {
    return QString::fromStdString(std::string("Nothing to ") + (encrypt ? "encrypt" : "decrypt") +
                                  ": " +
                                  (left == 0 ? "there are no files here."
                                   : encrypt ? "every file is encrypted already."
                                             : "none of the files is encrypted."));
  }
  if (left == 0) return {};
  const std::string what = encrypt ? Count(left, "encrypted file", "encrypted files")
                                   : Count(left, "file", "files") + " not encrypted";
  return QString::fromStdString(what + (left == 1 ? " is" : " are") + " left as " +
                                (left == 1 ? "it is." : "they are."));
}

}  // namespace

std::string DescribeItems(const std::vector<std::string>& paths) {
  std::vector<std::string> absolute;
  for (const std::string& path : paths) absolute.push_back(Absolute(path));
  const std::string folder = absolute.empty() ? "" : platform::FolderPart(absolute.front());
  const bool oneFolder = std::all_of(absolute.begin(), absolute.end(), [&](const std::string& p) {
    return platform::FolderPart(p) == folder;
  });
  const std::string where = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
  if (absolute.size() > kItemsNamed) {
    const bool folders = AnyFolder(paths);
    const std::string count =
        Count(absolute.size(), folders ? "item" : "file", folders ? "items" : "files");
    return oneFolder ? count + " in " + where : count + " in several folders";
  }
  std::string text;
  for (const std::string& path : absolute) {
    if (!text.empty()) text += "\n";
    text += oneFolder ? platform::FileNameOf(path) : path;
  }
  if (oneFolder) text += "\nin " + where;
  return text;
}

TBatchDialog::TBatchDialog(TBatchPart& batch, std::vector<std::string> paths, bool encrypt,
                           QWidget* parent)
    : QDialog(parent), batch_(batch), paths_(std::move(paths)), encrypt_(encrypt) {
  setObjectName("BatchDialog");
  setWindowTitle(encrypt_ ? "Encrypt Files" : "Decrypt Files");
  setMinimumWidth(kDialogWidth);
  auto* column = new QVBoxLayout(this);
  BuildFiles(this);
  column->addWidget(lblFiles);
  column->addWidget(lblLeftAlone);
  BuildPasswords();
  column->addWidget(lblPassword);
  column->addWidget(pwFirst);
  if (encrypt_) {
    column->addWidget(lblAgain);
    column->addWidget(pwSecond);
    column->addWidget(strength);
    column->addWidget(chkEncryptFileNames);
    column->addWidget(lblNamesWarning);
  }
  column->addWidget(lblMessage);
  BuildResult();
  column->addWidget(ProgressBar1);
  column->addWidget(lblResult);
  auto* buttons = new QDialogButtonBox(this);
  buttons->setObjectName("buttons");
  buttons->addButton(btnStart, QDialogButtonBox::AcceptRole);
  buttons->addButton(btnShowLog, QDialogButtonBox::HelpRole);
  buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  // The box shows what it is given; Show Log waits for the result.
  btnShowLog->hide();
  column->addWidget(buttons);
  pwFirst->setFocus();
}

TBatchDialog::~TBatchDialog() {
  Forget();
}

void TBatchDialog::BuildFiles(QWidget* parent) {
  lblFiles = new QLabel(QString::fromStdString(DescribeItems(paths_)), parent);
  lblFiles->setObjectName("lblFiles");
  lblFiles->setWordWrap(true);
  lblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QStringList all;
  for (const std::string& path : paths_) all << QString::fromStdString(Absolute(path));
  lblFiles->setToolTip(all.join("\n"));
  bool nothingTaken = false;
  lblLeftAlone = new QLabel(LeftAlone(paths_, encrypt_, nothingTaken), parent);
  lblLeftAlone->setObjectName("lblLeftAlone");
  lblLeftAlone->setWordWrap(true);
  lblLeftAlone->setVisible(!lblLeftAlone->text().isEmpty());
  btnStart = new QPushButton(encrypt_ ? "&Encrypt" : "&Decrypt", parent);
  btnStart->setObjectName("btnStart");
  btnStart->setDefault(true);
  btnStart->setEnabled(!nothingTaken);
  connect(btnStart, &QPushButton::clicked, this, &TBatchDialog::btnStartClick);
}

void TBatchDialog::BuildPasswords() {
  lblPassword = new QLabel("&Password:", this);
  lblPassword->setObjectName("lblPassword");
  pwFirst = new QLineEdit(this);
  pwFirst->setObjectName("pwFirst");
  pwFirst->setAccessibleName("Password");
  lblPassword->setBuddy(pwFirst);
  AddShowHideToggle(pwFirst);
  pwSecond = nullptr;
  lblAgain = nullptr;
  strength = nullptr;
  chkEncryptFileNames = nullptr;
  lblNamesWarning = nullptr;
  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setWordWrap(true);
  lblMessage->hide();
  if (!encrypt_) return;
  lblAgain = new QLabel("Password &again:", this);
  lblAgain->setObjectName("lblAgain");
  pwSecond = new QLineEdit(this);
  pwSecond->setObjectName("pwSecond");
  pwSecond->setAccessibleName("Password again");
  lblAgain->setBuddy(pwSecond);
  AddShowHideToggle(pwSecond);
  // The second field comes right after the first, whatever the toggles do.
  setTabOrder(pwFirst, pwSecond);
  strength = new TStrengthMeter(this);
  connect(pwFirst, &QLineEdit::textChanged, strength, &TStrengthMeter::Judge);
  chkEncryptFileNames = new QCheckBox("Encrypt File &Names", this);
  chkEncryptFileNames->setObjectName("chkEncryptFileNames");
  lblNamesWarning = new QLabel(kNamesWarning, this);
  lblNamesWarning->setObjectName("lblNamesWarning");
  lblNamesWarning->setWordWrap(true);
  lblNamesWarning->hide();
  connect(chkEncryptFileNames, &QCheckBox::toggled, this, [this](bool on) {
    lblNamesWarning->setVisible(on);
    strength->SetNamesHidden(on);
    FitContents();
  });
  connect(pwFirst, &QLineEdit::textChanged, this, &TBatchDialog::FitContents);
  // A retyped second field is a fresh attempt: the mismatch message goes.
  connect(pwSecond, &QLineEdit::textEdited, lblMessage, &QLabel::hide);
}

void TBatchDialog::BuildResult() {
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->hide();
  lblResult = new QLabel(this);
  lblResult->setObjectName("lblResult");
  lblResult->setWordWrap(true);
  QFont bold = lblResult->font();
  bold.setBold(true);
  lblResult->setFont(bold);
  lblResult->hide();
  btnShowLog = new QPushButton("Show &Log", this);
  btnShowLog->setObjectName("btnShowLog");
  btnShowLog->setAutoDefault(false);
  btnShowLog->hide();
  connect(btnShowLog, &QPushButton::clicked, this, [this] {
    if (ShowLog) ShowLog();
  });
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  connect(btnCancel, &QPushButton::clicked, this, &TBatchDialog::reject);
  // The window's bar moves as the run goes; this one follows it.
  connect(batch_.ProgressBar1, &QProgressBar::valueChanged, ProgressBar1, &QProgressBar::setValue);
}

void TBatchDialog::Say(const QString& message) {
  lblMessage->setText(message);
  lblMessage->show();
  FitContents();
}

// A wrapped line shown or hidden changes the height the dialog needs; it
// follows, keeping its width.
void TBatchDialog::FitContents() {
  if (!isVisible()) return;
  layout()->activate();
  const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                   : layout()->totalSizeHint().height();
  resize(width(), std::max(needed, minimumHeight()));
}

void TBatchDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitContents();
}

void TBatchDialog::btnStartClick() {
  if (running_ || finished_ || !btnStart->isEnabled()) return;
  if (Blank(pwFirst->text())) {
    Say("Please enter a password");
    pwFirst->setFocus();
    return;
  }
  if (encrypt_ && pwSecond->text().isEmpty()) {
    // Enter after the first password leads on to the second.
    pwSecond->setFocus();
    return;
  }
  if (encrypt_ && pwSecond->text() != pwFirst->text()) {
    // A slip in one of the two: the first is kept, the second retyped.
    pwSecond->setText(QString());
    Say("The two passwords differ. Type the password again in the second field; the first "
        "is kept.");
    pwSecond->setFocus();
    return;
  }
  Run();
}

void TBatchDialog::Run() {
  running_ = true;
  lblMessage->hide();
  for (QWidget* input : std::initializer_list<QWidget*>{pwFirst, pwSecond, chkEncryptFileNames}) {
    if (input != nullptr) input->setEnabled(false);
  }
  btnStart->setEnabled(false);
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  FitContents();
  batch_.RunWith(*this, paths_, encrypt_);
  running_ = false;
  finished_ = true;
  ShowFinished();
  if (closeAfterRun_) QDialog::reject();
}

void TBatchDialog::ShowFinished() {
  Forget();
  // The password has done its work: what is left is the result.
  for (QWidget* input : std::initializer_list<QWidget*>{
           lblPassword, pwFirst, lblAgain, pwSecond, strength, chkEncryptFileNames, lblNamesWarning,
           lblMessage, ProgressBar1, btnStart}) {
    if (input != nullptr) input->hide();
  }
  const std::string summary = batch_.LastSummary();
  lblResult->setText(summary.empty() ? QString("Stopped by an error; the log says which file.")
                                     : QString::fromStdString(summary));
  lblResult->show();
  btnShowLog->show();
  btnCancel->setText("Close");
  btnCancel->setDefault(true);
  btnCancel->setFocus();
  FitContents();
}

void TBatchDialog::EndForTermination() {
  closeAfterRun_ = true;
  reject();
}

void TBatchDialog::reject() {
  if (running_) {
    // Stops after the file in hand; the result then shows here.
    batch_.btnCancelClick();
    return;
  }
  QDialog::reject();
}

std::string TBatchDialog::Password() {
  return pwFirst->text().toStdString();
}

bool TBatchDialog::EncryptFileNames() {
  // Decrypting looks for a hidden name only while the option is on: the
  // file manager's Decrypt means every container given, hidden names too.
  if (!encrypt_) return true;
  return chkEncryptFileNames->isChecked();
}

void TBatchDialog::Forget() {
  // setText, unlike clear(), leaves no undo step that would bring it back.
  pwFirst->setText(QString());
  if (pwSecond != nullptr) pwSecond->setText(QString());
}

}  // namespace quillbox::app
