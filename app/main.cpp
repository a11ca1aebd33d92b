// The program: one main window, with its About window, until the main window
// is closed.
#include <QApplication>
#include <QSettings>
#include <cstdio>
#include <memory>

#include "app/batch/batch_dialog.h"
#include "app/dialog_history.h"
#include "app/main_form.h"
#include "app/start_arguments.h"
#include "app/termination_signals.h"
#include "platform/escaped_text.h"
#include "platform/hardening.h"
#include "platform/process_arguments.h"
#include "platform/version.h"

namespace {

// The file manager's flow: the small dialog alone, the main window shown only
// when the user asks for the log. Closing the dialog ends the program unless
// the window is on the screen by then.
std::unique_ptr<quillbox::app::TBatchDialog> OpenBatchDialog(quillbox::app::TMainForm& window,
                                                             const std::vector<std::string>& paths,
                                                             bool encrypt) {
  auto dialog = std::make_unique<quillbox::app::TBatchDialog>(window.Batch(), paths, encrypt);
  dialog->ShowLog = [&window] {
    window.show();
    window.ShowPage(window.TabSheetLog);
    window.raise();
    window.activateWindow();
  };
  QObject::connect(dialog.get(), &QDialog::finished, &window, [&window] {
    if (!window.isVisible()) QApplication::quit();
  });
  dialog->show();
  return dialog;
}

}  // namespace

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
  // A file manager's context menu passes the items chosen; the desktop entry
  // the file the user opened with the program, which may be a file
  // container rather than a document.
  const bool decryptAtStart = start.kind == StartArguments::Kind::Document &&
                              quillbox::app::IsFileContainerAtStart(start.paths.front());
  if (start.kind == StartArguments::Kind::Files || decryptAtStart) {
    const auto batchDialog = OpenBatchDialog(MainForm, start.paths, start.encrypt);
    QObject::connect(&terminationSignals, &quillbox::app::TTerminationSignals::TerminationRequested,
                     batchDialog.get(), &quillbox::app::TBatchDialog::EndForTermination);
    return QApplication::exec();
  }
  MainForm.show();
  if (start.kind == StartArguments::Kind::Document) MainForm.OpenAtStart(start.paths.front());
  return QApplication::exec();
}
