// The About window: product name and version, compatibility, emblem, notice,
// disclaimer and warranty. Created hidden with the main window, shown without
// modality and centred over it; closing it only hides it.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quillbox::app {

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* mainForm);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Image1;
  QLabel* Label3;  // the notice line
  QPlainTextEdit* Memo1;
  QPushButton* btnClose;

  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace quillbox::app
