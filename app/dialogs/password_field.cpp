#include "app/dialogs/password_field.h"

#include <QAction>
#include <QLineEdit>

#include "app/common/pictures.h"
#include "platform/memory_lock.h"

namespace quillbox::app {
namespace {

void ShowToggleState(QAction* toggle, bool shown) {
  toggle->setIcon(Picture(shown ? PictureId::HidePassword : PictureId::ShowPassword, {16, 16}));
  // The text names the toggle for screen readers; the tip shows on hover.
  const QString what = shown ? QStringLiteral("Hide password") : QStringLiteral("Show password");
  toggle->setText(what);
  toggle->setToolTip(what);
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
  ShowToggleState(toggle, false);
  QObject::connect(toggle, &QAction::toggled, field, [field, toggle](bool shown) {
    field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    ShowToggleState(toggle, shown);
  });
  return toggle;
}

}  // namespace quillbox::app
