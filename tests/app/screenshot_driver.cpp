// Puts the real window through a few states and saves a PNG of each, for the
// README and for looking at the window without a desktop. Run by
// scripts/screenshot under a virtual X server:
//
//   quillbox_screenshot OUTPUT_FOLDER
//
// Writes editor.png (a document in the editor), encrypting.png (a batch half
// way), log.png (the batch's log) and about.png (the About window over the
// main window).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/about_form.h"
#include "app/main_form.h"
#include "tests/app/scripted_dialogs.h"

using quillbox::app::ScriptedDialogs;
using quillbox::app::TMainForm;

namespace {

constexpr const char* kPassword = "correct horse";

constexpr const char* kNote =
    "Spare key: in the blue box on the top shelf\n"
    "Bank: call on Tuesday about the standing order\n"
    "Wi-Fi at the cabin: see the card behind the door\n"
    "\n"
    "Ideas for the garden:\n"
    "  - move the herbs to the sunny corner\n"
    "  - a bench under the apple tree\n";

void Settle(int milliseconds = 300) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// What is on the screen over the given windows (their union); a rendering of
// the first one when the screen cannot be read.
bool Save(const QString& path, const QList<QWidget*>& windows) {
  QRect area;
  for (QWidget* w : windows) area |= w->frameGeometry();
  QPixmap shot;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  }
  if (shot.isNull()) shot = windows.front()->grab();
  const bool saved = shot.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QTemporaryDir work;
  bool ok = work.isValid();

  auto owned = std::make_unique<ScriptedDialogs>();
  ScriptedDialogs& dialogs = *owned;
  TMainForm form(std::move(owned));
  form.show();
  Settle();

  // A document, saved and then changed.
  form.pwEdit->setText(kPassword);
  form.SetEditorText(kNote);
  dialogs.saveChoices.push_back(work.filePath("household.sec").toStdString());
  dialogs.passwordAnswers.push_back(kPassword);
  form.btnSaveEditor->click();
  form.MemoEditor->appendPlainText("  - ask about the old fence");
  Settle();
  ok &= Save(out.filePath("editor.png"), {&form});

  // A batch: grabbed while it runs, then its log.
  std::vector<std::string> files;
  for (const char* name : {"holiday-photos.tar", "tax-return-2023.pdf", "passport-scan.jpg"}) {
    files.push_back(work.filePath(name).toStdString());
    WriteFile(work.filePath(name), QByteArray(300000, 'q'));
  }
  form.PageControl1->setCurrentWidget(form.TabSheetEncrypt);
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{files, {}});
  bool grabbed = false;
  QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
    if (grabbed || value < 50) return;
    grabbed = true;
    // The bar repaints once this signal returns; the run then lets events
    // through, and the grab comes among them.
    QTimer::singleShot(0, [&] {
      Settle();
      ok &= Save(out.filePath("encrypting.png"), {&form});
    });
  });
  form.btnEncrypt->click();
  ok &= grabbed;
  std::vector<std::string> containers;
  for (const char* name : {"holiday-photos.gne.sec", "tax-return-2023.cqs.sec"}) {
    containers.push_back(work.filePath(name).toStdString());
  }
  dialogs.openChoices.push_back(ScriptedDialogs::OpenChoice{containers, {}});
  form.btnDecryptFiles->click();
  form.PageControl1->setCurrentWidget(form.TabSheetLog);
  Settle();
  ok &= Save(out.filePath("log.png"), {&form});

  form.mnuAbout->trigger();
  Settle();
  ok &= Save(out.filePath("about.png"), {&form, form.AboutForm});
  return ok ? 0 : 1;
}
