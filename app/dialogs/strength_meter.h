// How strong a password is, as it is typed: a bar coloured by its band and
// words saying how long it would stand up to guessing. With "Encrypt File
// Names" on, a second line gives the time for the hidden names, whose block
// is tested far faster than the container (see password_strength.h).
//
// Shared by the dialog that confirms a password and the file manager's
// dialog, so that both judge and word a password alike.
#pragma once

#include <QWidget>

#include "containers/passwords/password_strength.h"

class QAction;
class QLabel;
class QProgressBar;

namespace quillbox::app {

class TStrengthMeter : public QWidget {
 public:
  explicit TStrengthMeter(QWidget* parent);

  QProgressBar* strengthBar;
  QLabel* lblStrength;
  QLabel* lblHiddenNames;  // shown while names are hidden and a password is typed

  // Judges `password` (nothing is kept of it) and shows the result; empty
  // shows nothing. Returns the estimate.
  containers::PasswordEstimate Judge(const QString& password);
  // Whether the files will get hidden names.
  void SetNamesHidden(bool hidden);
  // Follows the window's "Encrypt File Names" option, when the window that
  // holds `inWindow` has one.
  void FollowNamesOption(QWidget* inWindow);

 private:
  void ShowHiddenNamesLine();

  bool namesHidden_ = false;
  bool empty_ = true;
  containers::PasswordEstimate estimate_;
};

}  // namespace quillbox::app
