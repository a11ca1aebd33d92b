#include "app/dialogs/password_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/common/secret_clipboard.h"
#include "app/dialogs/password_field.h"
#include "app/dialogs/strength_meter.h"
#include "containers/passwords/password_generator.h"
#include "containers/passwords/password_strength.h"
#include "platform/secure_zero.h"

namespace quillbox::app {
namespace {

namespace qc = quillbox::containers;

// What a window frame needs besides the title's text: the program's icon and
// the close, minimise and maximise buttons of the common desktops.
constexpr int kFrameControlsWidth = 160;
constexpr int kFieldWidth = 260;
// With the strength words and the generator's buttons beside each other.
constexpr int kNewPasswordWidth = 420;
// The password on the clipboard, marked so that clipboard managers keep no
// history of it; it is cleared after 30 seconds, or sooner when the window
// locks or closes.
void CopySecret(const QString& password) {
  CopySecretText(password, kGeneratedPasswordOnClipboard);
}

}  // namespace

TPasswordDialog::TPasswordDialog(QWidget* parent, const QString& title, const QString& prompt,
                                 Kind kind)
    : QDialog(parent), prompt_(prompt) {
  setObjectName("PasswordDialog");
  setWindowTitle(title);

  lblPrompt = new QLabel(prompt, this);
  lblPrompt->setObjectName("lblPrompt");
  pwAgain = new QLineEdit(this);
  pwAgain->setObjectName("pwAgain");
  pwAgain->setPlaceholderText("Password");
  pwAgain->setAccessibleName("Password again");
  pwAgain->setAccessibleDescription(prompt);
  lblPrompt->setBuddy(pwAgain);
  pwShow = AddShowHideToggle(pwAgain);
  lblMismatch = new QLabel(kPasswordsDiffer, this);
  lblMismatch->setObjectName("lblMismatch");
  lblMismatch->setWordWrap(true);
  lblMismatch->setStyleSheet("color: #c0392b");
  lblMismatch->hide();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("buttons");
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setAccessibleName("OK");
  ok->setAccessibleDescription("Use the password typed here");
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setAccessibleName("Cancel");
  cancel->setAccessibleDescription("Do nothing");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addWidget(lblPrompt);
  column->addWidget(pwAgain);
  column->addWidget(lblMismatch);
  if (kind == Kind::NewPassword) AddStrengthAndGenerator(column);
  column->addWidget(buttons);

  const int titleWidth = fontMetrics().horizontalAdvance(title) + kFrameControlsWidth;
  const int fieldWidth = kind == Kind::NewPassword ? kNewPasswordWidth : kFieldWidth;
  setMinimumWidth(std::max(titleWidth, fieldWidth));
  pwAgain->setFocus();
}

TPasswordDialog::~TPasswordDialog() {
  Forget();
}

void TPasswordDialog::AddStrengthAndGenerator(QVBoxLayout* column) {
  strengthMeter = new TStrengthMeter(this);
  strengthMeter->FollowNamesOption(parentWidget());
  strengthBar = strengthMeter->strengthBar;
  lblStrength = strengthMeter->lblStrength;
  lblWeak = new QLabel(this);
  lblWeak->setObjectName("lblWeak");
  lblWeak->setWordWrap(true);
  lblWeak->setStyleSheet("color: #c0392b");
  lblWeak->setText(
      "This password is weak: six or more random words are far safer. OK still "
      "uses it.");
  lblWeak->hide();

  btnGenerateWords = new QPushButton("Generate &Words", this);
  btnGenerateWords->setObjectName("btnGenerateWords");
  btnGenerateWords->setAccessibleDescription(
      QString("Put %1 random words in the field and copy them").arg(qc::kGeneratedWords));
  btnGenerateCharacters = new QPushButton("Generate &Characters", this);
  btnGenerateCharacters->setObjectName("btnGenerateCharacters");
  btnGenerateCharacters->setAccessibleDescription(
      QString("Put %1 random letters and digits in the field and copy them")
          .arg(qc::kGeneratedCharacters));
  // Enter belongs to OK, never to a generator.
  for (QPushButton* button : {btnGenerateWords, btnGenerateCharacters})
    button->setAutoDefault(false);
  words_ = qc::LoadWordList();
  if (words_.empty()) {
    btnGenerateWords->setEnabled(false);
    btnGenerateWords->setToolTip(QString("No word list at %1").arg(qc::kSystemWordList));
  }
  lblGenerated = new QLabel(this);
  lblGenerated->setObjectName("lblGenerated");
  lblGenerated->setWordWrap(true);
  lblGenerated->setText(
      "A random password is in the field and on the clipboard. Keep it somewhere safe: "
      "OK encrypts with it instead of the password in the window.");
  lblGenerated->hide();

  auto* generators = new QHBoxLayout;
  generators->addWidget(btnGenerateWords);
  generators->addWidget(btnGenerateCharacters);
  generators->addStretch();
  column->addWidget(strengthMeter);
  column->addWidget(lblWeak);
  column->addLayout(generators);
  column->addWidget(lblGenerated);

  connect(pwAgain, &QLineEdit::textChanged, this, &TPasswordDialog::ShowStrength);
  // Any change by hand makes the password a typed one again.
  connect(pwAgain, &QLineEdit::textEdited, this, [this] {
    generated_ = false;
    ShowPromptFor(false);
    if (lblGenerated->isVisibleTo(this)) {
      lblGenerated->hide();
      FitContents();
    }
  });
  connect(btnGenerateWords, &QPushButton::clicked, this,
          [this] { UseGenerated(qc::GenerateWords(words_)); });
  connect(btnGenerateCharacters, &QPushButton::clicked, this,
          [this] { UseGenerated(qc::GenerateCharacters()); });
  ShowStrength();
}

void TPasswordDialog::ShowStrength() {
  const bool empty = pwAgain->text().isEmpty();
  const qc::PasswordEstimate estimate = strengthMeter->Judge(pwAgain->text());
  // The line above already says how soon: the warning says what to do.
  const bool weak = !empty && estimate.band == qc::StrengthBand::Weak;
  lblWeak->setVisible(weak);
  FitContents();
}

void TPasswordDialog::UseGenerated(std::string password) {
  const QString text = QString::fromStdString(password);
  platform::secure_zero(password);
  pwAgain->setText(text);
  if (!pwShow->isChecked()) pwShow->trigger();
  CopySecret(text);
  generated_ = true;
  ShowPromptFor(true);
  lblMismatch->hide();
  lblGenerated->show();
  FitContents();
  pwAgain->setFocus();
}

// Nothing is typed again once the field holds a generated password: its
// label says what it holds instead.
void TPasswordDialog::ShowPromptFor(bool generated) {
  const QString prompt = generated ? QString(kGeneratedPrompt) : prompt_;
  lblPrompt->setText(prompt);
  pwAgain->setAccessibleName(generated ? "Generated password" : "Password again");
  pwAgain->setAccessibleDescription(prompt);
}

// A typed password that is not the one it confirms is typed again here,
// rather than ending the command that asked and starting it over.
void TPasswordDialog::accept() {
  if (matches_ && !generated_) {
    std::string typed = pwAgain->text().toStdString();
    const bool same = matches_(typed);
    platform::secure_zero(typed);
    if (!same) {
      Forget();
      lblMismatch->show();
      FitContents();
      pwAgain->setFocus();
      return;
    }
  }
  QDialog::accept();
}

// A label shown or hidden changes the height the wrapped text needs; the
// dialog follows it, keeping its width.
void TPasswordDialog::FitContents() {
  if (!isVisible()) return;
  layout()->activate();
  resize(width(), std::max(layout()->totalHeightForWidth(width()), minimumHeight()));
}

void TPasswordDialog::Forget() {
  // Setting the text also drops the field's undo history, which holds the
  // typed password too.
  pwAgain->setText(QString());
}

}  // namespace quillbox::app
