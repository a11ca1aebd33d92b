#include "app/dialogs/password_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/password_field.h"

namespace quillbox::app {
namespace {

// What a window frame needs besides the title's text: the program's icon and
// the close, minimise and maximise buttons of the common desktops.
constexpr int kFrameControlsWidth = 160;
constexpr int kFieldWidth = 260;

}  // namespace

TPasswordDialog::TPasswordDialog(QWidget* parent, const QString& title, const QString& prompt)
    : QDialog(parent) {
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
  column->addWidget(buttons);

  const int titleWidth = fontMetrics().horizontalAdvance(title) + kFrameControlsWidth;
  setMinimumWidth(std::max(titleWidth, kFieldWidth));
  pwAgain->setFocus();
}

TPasswordDialog::~TPasswordDialog() {
  Forget();
}

void TPasswordDialog::Forget() {
  // Setting the text also drops the field's undo history, which holds the
  // typed password too.
  pwAgain->setText(QString());
}

}  // namespace quillbox::app
