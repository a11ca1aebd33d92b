/*
 * Shows a password's estimated strength as a coloured bar and a line of words. Judge computes the
 * estimate and keeps it with whether the password was empty, but not the password. The line for
 * hidden names depends on that state and on the names option, so Judge and SetNamesHidden both end
 * by refreshing it and may be called in either order.
 */
#include "app/dialogs/strength_meter.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/secure_zero.h"

namespace quillbox::app {
namespace {

namespace qc = quillbox::containers;

// The bits at which the bar is full: a little beyond where "Strong" begins
// (65 bits at the assumed guessing rate), so a strong password fills most of
// it and a generated one all of it.
constexpr double kFullBarBits = 90;

QColor BandColour(qc::StrengthBand band) {
  switch (band) {
    case qc::StrengthBand::Weak:
      return QColor(0xc0, 0x39, 0x2b);
    case qc::StrengthBand::Fair:
      return QColor(0xd6, 0x8a, 0x00);
    case qc::StrengthBand::Strong:
      return QColor(0x2e, 0x8b, 0x3e);
  }
  // Reached only by a value outside the three bands, which gets the colour of Weak.
  return QColor(0xc0, 0x39, 0x2b);
}

}  // namespace

TStrengthMeter::TStrengthMeter(QWidget* parent) : QWidget(parent) {
  setObjectName("StrengthMeter");
  strengthBar = new QProgressBar(this);
  strengthBar->setObjectName("strengthBar");
  strengthBar->setRange(0, 100);
  strengthBar->setTextVisible(false);
  strengthBar->setMaximumHeight(fontMetrics().height() / 2 + 2);
  strengthBar->setAccessibleName("Password strength");
  lblStrength = new QLabel(this);
  lblStrength->setObjectName("lblStrength");
  lblStrength->setToolTip(
      QString("How long someone who has one of the encrypted files would need to guess the "
              "password, testing %1 passwords a second")
          .arg(qc::kGuessesPerSecond, 0, 'g', 3));
  lblHiddenNames = new QLabel(this);
  lblHiddenNames->setObjectName("lblHiddenNames");
  lblHiddenNames->setWordWrap(true);
  lblHiddenNames->setToolTip(
      "A hidden name's block is keyed without the slow key derivation of the file itself");
  lblHiddenNames->hide();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(strengthBar);
  column->addWidget(lblStrength);
  column->addWidget(lblHiddenNames);
}

qc::PasswordEstimate TStrengthMeter::Judge(const QString& password) {
  std::string bytes = password.toStdString();
  empty_ = bytes.empty();
  estimate_ = qc::EstimatePassword(bytes);
  // Only this local copy is wiped; the caller's QString is untouched.
  platform::secure_zero(bytes);

  const double share = std::clamp(estimate_.bits / kFullBarBits, 0.0, 1.0);
  // 45 bits give a share of 0.5 and a value of 50; 90 bits or more give 100. One bit would round
  // to 1 and is raised to 2, so that a typed password always shows some bar, while an empty one
  // shows none.
  strengthBar->setValue(empty_ ? 0 : std::max(2, static_cast<int>(std::lround(share * 100))));
  QPalette palette = strengthBar->palette();
  palette.setColor(QPalette::Highlight, BandColour(estimate_.band));
  strengthBar->setPalette(palette);
  const QString line = empty_ ? QString() : QString::fromStdString(qc::StrengthLine(estimate_));
  lblStrength->setText(line);
  // Gives assistive tools the words, since the bar itself carries only a length and a colour.
  strengthBar->setAccessibleDescription(line);
  ShowHiddenNamesLine();
  return estimate_;
}

void TStrengthMeter::SetNamesHidden(bool hidden) {
  namesHidden_ = hidden;
  ShowHiddenNamesLine();
}

void TStrengthMeter::FollowNamesOption(QWidget* inWindow) {
  if (inWindow == nullptr) return;
  // The action is found by its object name, so renaming it there would silently stop the meter
  // from following it.
  auto* option = inWindow->window()->findChild<QAction*>("mnuEncryptFileNames");
  if (option == nullptr) return;
  // toggled fires only on a change, so the present state has to be read once here.
  SetNamesHidden(option->isChecked());
  connect(option, &QAction::toggled, this, &TStrengthMeter::SetNamesHidden);
}

void TStrengthMeter::ShowHiddenNamesLine() {
  // An empty password has no time worth stating, so the line stays hidden even with the option on.
  const bool shown = namesHidden_ && !empty_;
  lblHiddenNames->setText(shown ? QString::fromStdString(qc::HiddenNamesLine(estimate_))
                                : QString());
  lblHiddenNames->setVisible(shown);
}

}  // namespace quillbox::app
