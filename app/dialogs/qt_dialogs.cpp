#include "app/dialogs/qt_dialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs/password_dialog.h"

namespace quillbox::app {
namespace {

const QString kTitle = QStringLiteral("Quillbox L");

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Keeps Enter in an empty name field from choosing the folder the chooser
// happens to show: a folder command reaches every file below it, so the
// folder must be picked, not defaulted to.
class EmptyEnterRefused : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* field = qobject_cast<QLineEdit*>(watched);
    return field != nullptr && field->text().trimmed().isEmpty();
  }
};

// Qt's own chooser rather than the desktop's: it takes the window's palette
// and style (a dark theme set on the window included) where a portal's or
// GTK's chooser stays in the desktop's own, and it shows the labels given.
void FollowTheWindow(QFileDialog& box) {
  box.setOption(QFileDialog::DontUseNativeDialog);
  // A dialog is a window of its own, which by default takes the
  // application's palette and font, not those of the window it belongs to.
  box.setAttribute(Qt::WA_WindowPropagation);
}

// A chooser that picks what a command acts on offers no Delete or Rename of
// its own: those would act at once and outside the command, and a plain
// delete from the Secure Delete chooser would leave the bytes readable.
void ChooseOnly(QFileDialog& box) {
  box.setOption(QFileDialog::ReadOnly);
}

}  // namespace

bool QtDialogs::ExecuteOpen(FileDialogSettings& dialog) {
  return Execute(dialog, false);
}

bool QtDialogs::ExecuteSave(FileDialogSettings& dialog) {
  return Execute(dialog, true);
}

bool QtDialogs::Execute(FileDialogSettings& dialog, bool save) {
  QFileDialog box(parent_);
  FollowTheWindow(box);
  if (!dialog.Title.empty()) box.setWindowTitle(Q(dialog.Title));
  if (!dialog.AcceptLabel.empty()) box.setLabelText(QFileDialog::Accept, Q(dialog.AcceptLabel));
  box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (save) {
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.Has(ofOverwritePrompt));
  } else {
    box.setFileMode(dialog.Has(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                   : QFileDialog::ExistingFile);
    ChooseOnly(box);
  }
  if (dialog.Has(ofViewDetail)) box.setViewMode(QFileDialog::Detail);
  // The labels carry their own pattern text, so the dialog shows them as written.
  box.setOption(QFileDialog::HideNameFilterDetails);
  QStringList filters;
  for (const FilterEntry& entry : ParseFilter(dialog.Filter)) {
    filters << Q(entry.label + " (" + entry.patterns + ")");
  }
  if (!filters.isEmpty()) {
    box.setNameFilters(filters);
    const int index =
        dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size() ? dialog.FilterIndex : 1;
    box.selectNameFilter(filters[index - 1]);
  }
  if (!dialog.InitialDir.empty()) box.setDirectory(Q(dialog.InitialDir));
  // Only a save proposes a name: an open dialog would otherwise offer the
  // last file chosen, which a batch has usually renamed or removed.
  if (save && !dialog.FileName.empty()) box.selectFile(Q(dialog.FileName));
  if (box.exec() != QDialog::Accepted) return false;

  const QStringList chosen = box.selectedFiles();
  if (chosen.isEmpty()) return false;
  dialog.Files.clear();
  for (const QString& file : chosen) dialog.Files.push_back(file.toStdString());
  dialog.FileName = dialog.Files.front();
  if (!filters.isEmpty()) dialog.FilterIndex = filters.indexOf(box.selectedNameFilter()) + 1;
  return true;
}

void QtDialogs::Message(const std::string& text) {
  QMessageBox::information(parent_, kTitle, Q(text));
}

Answer QtDialogs::AskYesNoCancel(const std::string& text) {
  QMessageBox box(QMessageBox::Question, kTitle, Q(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  // Saving keeps the text whatever happens next; Enter never drops it.
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

bool QtDialogs::AskYesNo(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, Q(title), Q(text), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // Every Yes/No question asks before something is destroyed or shown that
  // should not be: Enter answers No.
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::AskPassword(const std::string& title,
                                                  const std::string& prompt) {
  TPasswordDialog box(parent_, Q(title), Q(prompt));
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  std::string typed = box.pwAgain->text().toStdString();
  box.Forget();
  return typed;
}

std::optional<ConfirmedAnswer> QtDialogs::ConfirmPassword(const std::string& title,
                                                          const std::string& prompt,
                                                          const PasswordCheck& matches) {
  TPasswordDialog box(parent_, Q(title), Q(prompt), TPasswordDialog::Kind::NewPassword);
  box.CheckWith(matches);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  ConfirmedAnswer answer{box.pwAgain->text().toStdString(), box.Generated()};
  box.Forget();
  return answer;
}

std::optional<std::string> QtDialogs::ChooseFolder(const std::string& title) {
  QFileDialog box(parent_, Q(title));
  // Qt's own chooser also has a name field the filter can watch.
  FollowTheWindow(box);
  ChooseOnly(box);
  box.setFileMode(QFileDialog::Directory);
  box.setOption(QFileDialog::ShowDirsOnly);
  box.setLabelText(QFileDialog::Accept, "&Choose");
  EmptyEnterRefused refuse(&box);
  for (QLineEdit* field : box.findChildren<QLineEdit*>()) field->installEventFilter(&refuse);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
  return box.selectedFiles().front().toStdString();
}

std::optional<std::size_t> QtDialogs::Choose(const std::string& text,
                                             const std::vector<std::string>& choices) {
  QMessageBox box(QMessageBox::Question, kTitle, Q(text), QMessageBox::NoButton, parent_);
  std::vector<QAbstractButton*> buttons;
  for (const std::string& choice : choices) {
    buttons.push_back(box.addButton(Q(choice), QMessageBox::AcceptRole));
  }
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return i;
  }
  return std::nullopt;
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox::critical(parent_, kTitle, Q(text));
}

std::optional<int> QtDialogs::AskLineNumber(int current, int max) {
  bool ok = false;
  const int line = QInputDialog::getInt(
      parent_, "Go to Line", QString("Line number (1 - %1):").arg(max), current, 1, max, 1, &ok);
  if (!ok) return std::nullopt;
  return line;
}

}  // namespace quillbox::app
