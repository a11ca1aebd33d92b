// The program: one main window, with its About window, until the main window
// is closed.
#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "app/main_form.h"
#include "app/termination_signals.h"
#include "platform/hardening.h"

int main(int argc, char** argv) {
  // Before any password is typed: no core file, no debugger of the same user.
  quillbox::platform::HardenProcess();
  // Qt 6 takes file names and 8-bit text as UTF-8, as the containers do.
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quillbox L");
  QApplication::setDesktopFileName("quillbox");
  // The program keeps nothing between runs, and Qt's file dialogs would
  // otherwise record the folders visited in the user's settings.
  QTemporaryDir settings;
  if (settings.isValid()) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  }
  quillbox::app::TMainForm MainForm;
  // A logout or `kill` closes the window as its close box does.
  quillbox::app::TTerminationSignals terminationSignals;
  quillbox::app::CloseOnTermination(terminationSignals, MainForm);
  MainForm.show();
  // The desktop entry passes the file the user opened with the program.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) MainForm.OpenAtStart(arguments.at(1).toStdString());
  return QApplication::exec();
}
