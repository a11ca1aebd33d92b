#include "app/dialogs/password_field.h"

#include <QAction>
#include <QLineEdit>

#include "app/pictures.h"

namespace quillbox::app {
namespace {

void ShowToggleState(QAction* toggle, bool shown) {
  toggle->setIcon(Picture(shown ? PictureId::HidePassword : PictureId::ShowPassword, {16, 16}));
  // The text names the toggle for screen readers; the tip shows on hover.
  const QString what = shown ? QStringLiteral("Hide password") : QStringLiteral("Show password");
  toggle->setText(what);
  toggle->setToolTip(what);
}

}  // namespace

QAction* AddShowHideToggle(QLineEdit* field) {
  field->setEchoMode(QLineEdit::Password);
  QAction* toggle = field->addAction(Picture(PictureId::ShowPassword, QSize(16, 16)),
                                     QLineEdit::TrailingPosition);
  toggle->setObjectName("pwShow");
  toggle->setCheckable(true);
  ShowToggleState(toggle, false);
  QObject::connect(toggle, &QAction::toggled, field, [field, toggle](bool shown) {
    field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    ShowToggleState(toggle, shown);
  });
  return toggle;
}

}  // namespace quillbox::app
