// Where Qt's file dialogs keep their history (QtProject.conf: the folders
// last visited, the sidebar): a folder of this run's own, inside a folder
// private to the user (the session's runtime folder, a tmpfs that only the
// user can enter), removed when the program ends. A run that crashed leaves
// its folder behind; the next start removes every folder whose run has
// ended. A live run holds a lock on its folder, so the check does not depend
// on process numbers, which are reused.
#pragma once

#include <QString>

namespace quillbox::app {

class TDialogHistoryFolder {
 public:
  // Inside `parent` (made private, 0700, when missing); empty: the user's
  // runtime folder.
  explicit TDialogHistoryFolder(const QString& parent = QString());
  ~TDialogHistoryFolder();
  TDialogHistoryFolder(const TDialogHistoryFolder&) = delete;
  TDialogHistoryFolder& operator=(const TDialogHistoryFolder&) = delete;

  bool isValid() const { return lock_ >= 0; }
  QString path() const { return path_; }

 private:
  QString path_;
  int lock_ = -1;  // the folder, open and locked while this run lives
};

}  // namespace quillbox::app
