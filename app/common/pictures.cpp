#include "app/common/pictures.h"

#include <QString>

// Resources compiled into a static library need an explicit start, and the
// macro only works outside every namespace (an unnamed one included).
static void StartPictureResources() {
  static const bool started = [] {
    Q_INIT_RESOURCE(pictures);
    return true;
  }();
  (void)started;
}

namespace quillbox::app {
namespace {

struct PictureNames {
  const char* theme;     // freedesktop.org icon naming
  const char* resource;  // our drawing
};

PictureNames NamesOf(PictureId id) {
  switch (id) {
    case PictureId::Exit:
      return {"window-close", "exit"};
    case PictureId::New:
      return {"document-new", "new"};
    case PictureId::Open:
      return {"document-open", "open"};
    case PictureId::Save:
      return {"document-save", "save"};
    case PictureId::Encrypt:
      return {"changes-prevent", "encrypt"};
    case PictureId::Decrypt:
      return {"changes-allow", "decrypt"};
    case PictureId::SecureDelete:
      return {"edit-delete", "secure_delete"};
    case PictureId::ShowPassword:
      return {"view-visible", "show_password"};
    case PictureId::HidePassword:
      return {"view-hidden", "hide_password"};
  }
  return {"", ""};
}

}  // namespace

QIcon OwnPicture(PictureId id) {
  StartPictureResources();
  return QIcon(QStringLiteral(":/pictures/%1.png").arg(NamesOf(id).resource));
}

QIcon Picture(PictureId id, QSize size) {
  // A theme may list a picture it cannot draw here (an SVG without the
  // plugin that reads it), so the test is whether it draws at all.
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(NamesOf(id).theme));
  if (!themed.isNull() && !themed.pixmap(size).isNull()) return themed;
  return OwnPicture(id);
}

QIcon Emblem() {
  StartPictureResources();
  return QIcon(QStringLiteral(":/pictures/emblem.png"));
}

QIcon ProgramIcon() {
  StartPictureResources();
  QIcon icon;
  for (const int size : {48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/pictures/quillbox-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace quillbox::app
