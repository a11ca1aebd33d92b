#include "app/dialogs/password_field.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolButton>

#include "app/common/pictures.h"
#include "platform/memory_lock.h"

namespace quillbox::app {
namespace {

// The toggle takes no focus, so a key of its own reaches it from the field.
const QKeySequence kShowHideKey(Qt::CTRL | Qt::SHIFT | Qt::Key_H);

// Names the toggle for what a press does now, and gives the key to the
// button the field shows for it, so that assistive tools announce the key
// with the button. A field shown alone in its window (the others are
// hidden) is the only one that hears it. The button takes its shortcut from
// its text whenever the text changes, so the key is given again each time.
void ShowToggleState(QLineEdit* field, QAction* toggle, bool shown) {
  toggle->setIcon(Picture(shown ? PictureId::HidePassword : PictureId::ShowPassword, {16, 16}));
  // The text names the toggle for screen readers; the tip shows on hover.
  const QString what = shown ? QStringLiteral("Hide password") : QStringLiteral("Show password");
  toggle->setText(what);
  toggle->setToolTip(what + " (" + kShowHideKey.toString(QKeySequence::NativeText) + ")");
  for (QToolButton* button : field->findChildren<QToolButton*>()) {
    if (button->defaultAction() == toggle) button->setShortcut(kShowHideKey);
  }
}

// The range of a field's text locked now; given up when the text moves and
// when the field goes.
class TextLock : public QObject {
 public:
  explicit TextLock(QLineEdit* field) : QObject(field), field_(field) {
    connect(field, &QLineEdit::textChanged, this, [this] { Follow(); });
    Follow();
  }
  ~TextLock() override { Release(); }

 private:
  void Follow() {
    // A copy shares the field's buffer (the toolkit's strings are shared
    // until changed), so its address is the field's own.
    const QString text = field_->text();
    const void* data = text.constData();
    const std::size_t size = static_cast<std::size_t>(text.capacity()) * sizeof(QChar);
    if (data == locked_ && size == size_) return;
    Release();
    if (size > 0 && platform::LockMemory(data, size)) {
      locked_ = data;
      size_ = size;
    }
  }
  void Release() {
    if (size_ > 0) platform::UnlockMemory(locked_, size_);
    locked_ = nullptr;
    size_ = 0;
  }

  QLineEdit* field_;
  const void* locked_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

void KeepTextLocked(QLineEdit* field) {
  new TextLock(field);
}

QAction* AddShowHideToggle(QLineEdit* field) {
  field->setEchoMode(QLineEdit::Password);
  KeepTextLocked(field);
  QAction* toggle = field->addAction(Picture(PictureId::ShowPassword, QSize(16, 16)),
                                     QLineEdit::TrailingPosition);
  toggle->setObjectName("pwShow");
  toggle->setCheckable(true);
  ShowToggleState(field, toggle, false);
  QObject::connect(toggle, &QAction::toggled, field, [field, toggle](bool shown) {
    field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    ShowToggleState(field, toggle, shown);
  });
  return toggle;
}

}  // namespace quillbox::app
