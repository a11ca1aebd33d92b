/*
 * Marks the mime data of copied text and later clears the clipboard where that mark is found,
 * leaving unmarked data alone.
 */
#include "app/editor/secret_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quillbox::app {

void MarkSecret(QMimeData& data) {
  data.setData(kPasswordManagerHint, QByteArrayLiteral("secret"));
}

bool IsMarkedSecret(const QMimeData* data) {
  return data != nullptr && data->data(kPasswordManagerHint) == "secret";
}

void ClearSecretClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
    // Platforms without a primary selection have just the ordinary clipboard to check.
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) continue;
    if (IsMarkedSecret(clipboard->mimeData(mode))) clipboard->clear(mode);
  }
}

}  // namespace quillbox::app
