/*
 * Remembers which mime data the program has offered as secret and takes it back from the clipboard
 * and the selection. MarkSecret and CopySecretText register the data; when it arrives on either,
 * the change signal starts that mode's single-shot timer, and other data arriving stops it. The
 * timers and ClearSecretClipboard both go through ClearIfOurs, which checks ownership again before
 * clearing. The menu sets the time limit that both modes share.
 */
#include "app/common/secret_clipboard.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace quillbox::app {
namespace {

constexpr QClipboard::Mode kModes[] = {QClipboard::Clipboard, QClipboard::Selection};

// What the program has offered and when to take it back. One for the whole
// program, as the clipboard is; a child of the application, so that it goes
// with it.
class SecretClipboard : public QObject {
 public:
  explicit SecretClipboard(QObject* parent) : QObject(parent) {
    setObjectName("SecretClipboard");
    for (std::size_t i = 0; i < std::size(kModes); ++i) {
      timers_[i] = new QTimer(this);
      timers_[i]->setObjectName(i == 0 ? "ClipboardClearTimer" : "SelectionClearTimer");
      timers_[i]->setSingleShot(true);
      connect(timers_[i], &QTimer::timeout, this, [this, i] { ClearIfOurs(kModes[i]); });
    }
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            [this](QClipboard::Mode mode) { Changed(mode); });
  }

  static SecretClipboard& Get() {
    // The pointer turns null when the application deletes the object, so a later call makes a new
    // one rather than using a dead one.
    static QPointer<SecretClipboard> one;
    if (one.isNull()) one = new SecretClipboard(QCoreApplication::instance());
    return *one;
  }

  // `within`: the longest the data may stay (0: as the option says).
  void Take(QMimeData& data, std::chrono::seconds within) {
    // Entries whose data has since been deleted are dropped here, so the list does not grow with
    // each copy.
    std::erase_if(ours_, [](const Ours& o) { return o.data.isNull(); });
    ours_.push_back({&data, within});
  }

  bool IsOurs(const QMimeData* data) const {
    // Compares the object, not its contents: the same text copied by another program does not
    // count as ours.
    return data != nullptr && std::any_of(ours_.begin(), ours_.end(),
                                          [data](const Ours& o) { return o.data == data; });
  }

  void ClearIfOurs(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
    if (IsOurs(clipboard->mimeData(mode))) clipboard->clear(mode);
  }

  void SetAfter(std::chrono::seconds after) {
    after_ = after;
    // Data already on the clipboard gets the new limit too, counted from now and not from when it
    // was copied.
    for (const auto mode : kModes) Changed(mode);
  }
  std::chrono::seconds After() const { return after_; }

 private:
  struct Ours {
    QPointer<QMimeData> data;
    std::chrono::seconds within;
  };

  // The clipboard changed hands: a clock runs while it holds data of ours.
  void Changed(QClipboard::Mode mode) {
    QTimer* timer = timers_[mode == QClipboard::Clipboard ? 0 : 1];
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    // The test for null data matters: an entry whose data was deleted holds null as well and would
    // otherwise match an empty clipboard.
    const auto held = std::find_if(ours_.begin(), ours_.end(),
                                   [data](const Ours& o) { return data && o.data == data; });
    std::chrono::seconds limit = after_;
    if (held != ours_.end() && held->within.count() > 0) {
      // Zero means no limit on either side, so it must not win the minimum: an option of 0 with 30
      // here gives 30, and 300 with 30 gives 30. With 0 here the option stands alone.
      limit = limit.count() == 0 ? held->within : std::min(limit, held->within);
    }
    if (held == ours_.end() || limit.count() == 0) {
      timer->stop();
      return;
    }
    timer->start(limit);
  }

  std::vector<Ours> ours_;
  QTimer* timers_[std::size(kModes)] = {};
  std::chrono::seconds after_{0};
};

}  // namespace

void MarkSecret(QMimeData& data) {
  data.setData(kPasswordManagerHint, QByteArrayLiteral("secret"));
  SecretClipboard::Get().Take(data, std::chrono::seconds(0));
}

bool IsMarkedSecret(const QMimeData* data) {
  return data != nullptr && data->data(kPasswordManagerHint) == "secret";
}

void CopySecretText(const QString& text, std::chrono::seconds within) {
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(kPasswordManagerHint, QByteArrayLiteral("secret"));
  // Registered before it is offered, because the change signal looks the data up to start the
  // timer; the clipboard then owns the object.
  SecretClipboard::Get().Take(*data, within);
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void ClearSecretClipboard() {
  for (const auto mode : kModes) SecretClipboard::Get().ClearIfOurs(mode);
}

void SetClearClipboardAfter(std::chrono::seconds after) {
  SecretClipboard::Get().SetAfter(after);
}

void BuildClearClipboardMenu(QMenu* menu) {
  auto* choices = new QActionGroup(menu);
  const auto current = SecretClipboard::Get().After().count();
  for (const int seconds : kClearClipboardChoices) {
    const QString caption = seconds == 0    ? QString("&Never")
                            : seconds < 60  ? QString("&%1 seconds").arg(seconds)
                            : seconds == 60 ? QString("1 &minute")
                                            : QString("&%1 minutes").arg(seconds / 60);
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString("mnuClearClipboardAfter%1").arg(seconds));
    item->setCheckable(true);
    item->setChecked(seconds == current);
    choices->addAction(item);
    // Listens to triggered, which setChecked does not emit, so building the menu leaves the
    // current limit and any running timer alone.
    QObject::connect(item, &QAction::triggered, menu,
                     [seconds] { SetClearClipboardAfter(std::chrono::seconds(seconds)); });
  }
}

}  // namespace quillbox::app
