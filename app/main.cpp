// The program: one main window, with its About window, until the main window
// is closed.
#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <cstdio>

#include "app/dialog_history.h"
#include "app/main_form.h"
#include "app/start_arguments.h"
#include "app/termination_signals.h"
#include "platform/escaped_text.h"
#include "platform/hardening.h"
#include "platform/process_arguments.h"
#include "platform/version.h"

int main(int argc, char** argv) {
  using quillbox::app::StartArguments;
  // File names are taken as the bytes they are, as the containers take them.
  const StartArguments start =
      quillbox::app::ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (start.kind) {
    case StartArguments::Kind::Help:
      std::fputs(quillbox::app::kStartUsage, stdout);
      return 0;
    case StartArguments::Kind::Version:
      std::printf("quillbox %s (Quillbox L V%s)\n", quillbox::platform::kVersion,
                  quillbox::platform::kVersion);
      return 0;
    case StartArguments::Kind::Error:
      // The error may quote an argument, which may hold anything.
      std::fprintf(stderr, "quillbox: %s\n%s", quillbox::platform::Escaped(start.error).c_str(),
                   quillbox::app::kStartUsage);
      return 2;
    default:
      break;
  }
  // The names given are read: from here on the process list shows the
  // command without them (a file manager starts the window with them for its
  // whole life).
  quillbox::platform::HideNamesFromProcessList(argc, argv, start.paths);
  // Before any password is typed: no core file, no debugger of the same user.
  quillbox::platform::HardenProcess();
  // Qt 6 takes file names and 8-bit text as UTF-8, as the containers do.
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quillbox L");
  QApplication::setDesktopFileName("quillbox");
  // The program keeps nothing between runs, and Qt's file dialogs would
  // otherwise record the folders visited in the user's settings: they get a
  // private folder of this run's own, removed at exit (see dialog_history.h).
  quillbox::app::TDialogHistoryFolder settings;
  if (settings.isValid()) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  }
  quillbox::app::TMainForm MainForm;
  // A logout or `kill` closes the window as its close box does.
  quillbox::app::TTerminationSignals terminationSignals;
  quillbox::app::CloseOnTermination(terminationSignals, MainForm);
  MainForm.show();
  // The desktop entry passes the file the user opened with the program; a
  // file manager's context menu the items chosen.
  if (start.kind == StartArguments::Kind::Document) MainForm.OpenAtStart(start.paths.front());
  // Asked once the window is on the screen, so the question has its window.
  if (start.kind == StartArguments::Kind::Files) {
    QTimer::singleShot(0, &MainForm, [&] { MainForm.FilesChosen(start.paths, start.encrypt); });
  }
  return QApplication::exec();
}
