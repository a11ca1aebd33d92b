// The pictures of the window: the desktop's icon theme where it has a
// picture for the purpose, else our own drawings from the resources, so a
// button never shows blank.
#pragma once

#include <QIcon>
#include <QSize>

namespace quillbox::app {

enum class PictureId {
  Exit,
  New,
  Open,
  Save,
  Encrypt,
  Decrypt,
  SecureDelete,
  ShowPassword,
  HidePassword,
};

// The themed picture when the theme can draw it at `size`, else ours.
QIcon Picture(PictureId id, QSize size);
// Our own drawing only (the fallback of Picture).
QIcon OwnPicture(PictureId id);
// The emblem of the About window, drawn for 71 x 67 with a transparent
// background (and twice that for high-density screens).
QIcon Emblem();
// The program's icon, for its windows.
QIcon ProgramIcon();

}  // namespace quillbox::app
