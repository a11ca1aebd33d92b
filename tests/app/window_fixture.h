// What the window tests share: a fresh main window with scripted dialogs in a
// fresh temporary folder, and small helpers to type, click, read the log and
// handle files.
#pragma once

#include <QAction>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "app/about_form.h"
#include "app/common/status_line.h"
#include "app/dialogs/scripted_dialogs.h"
#include "app/editor/find_bar.h"
#include "app/lock/idle_watch.h"
#include "app/lock/lock_panel.h"
#include "app/lock/lock_signals.h"
#include "app/main_form.h"

// Readable failure messages for std::string comparisons.
namespace QTest {
template <>
inline char* toString(const std::string& text) {
  return qstrdup(text.c_str());
}
}  // namespace QTest

namespace quillbox::app::testing {

// A control of the window as the tests know it: by the object name it
// carries and the type it has. The tests reach controls only through these,
// so that moving a control into one of the window's parts changes no test.
// `within` names the control to look in, where the name alone is not unique
// (every password field has its own show/hide toggle).
template <class T>
struct Named {
  const char* name;
  const char* within = nullptr;
};

inline constexpr Named<TAboutForm> AboutForm{"AboutForm"};
inline constexpr Named<QAction> actCancel{"actCancel"};
inline constexpr Named<QAction> actFind{"actFind"};
inline constexpr Named<QAction> actFindClose{"actFindClose"};
inline constexpr Named<QAction> actNew{"actNew"};
inline constexpr Named<QAction> actReplace{"actReplace"};
inline constexpr Named<QPushButton> btnCancel{"btnCancel"};
inline constexpr Named<QPushButton> btnDecryptFiles{"btnDecryptFiles"};
inline constexpr Named<QPushButton> btnEncrypt{"btnEncrypt"};
inline constexpr Named<QPushButton> btnExit{"btnExit"};
inline constexpr Named<QPushButton> btnLockClose{"btnLockClose"};
inline constexpr Named<QPushButton> btnNew{"btnNew"};
inline constexpr Named<QPushButton> btnOpenEditor{"btnOpenEditor"};
inline constexpr Named<QPushButton> btnSaveEditor{"btnSaveEditor"};
inline constexpr Named<QPushButton> btnSecureDelete{"btnSecureDelete"};
inline constexpr Named<QPushButton> btnUnlock{"btnUnlock"};
inline constexpr Named<QStackedWidget> ClientPages{"ClientPages"};
inline constexpr Named<QLineEdit> edFind{"edFind"};
inline constexpr Named<QLineEdit> edUnlockPassword{"edUnlockPassword"};
inline constexpr Named<TFindBar> FindBar{"FindBar"};
inline constexpr Named<TIdleWatch> IdleWatch{"IdleWatch"};
inline constexpr Named<QLabel> lblLocked{"lblLocked"};
inline constexpr Named<QLabel> lblUnlockMessage{"lblUnlockMessage"};
inline constexpr Named<TLockPanel> LockPanel{"LockPanel"};
inline constexpr Named<TLockSignals> LockSignals{"LockSignals"};
inline constexpr Named<QMenuBar> MainMenu1{"MainMenu1"};
inline constexpr Named<QPlainTextEdit> MemoEditor{"MemoEditor"};
inline constexpr Named<QPlainTextEdit> MemoLog{"MemoLog"};
inline constexpr Named<QAction> MenuCloseFile{"MenuCloseFile"};
inline constexpr Named<QAction> MenuDecryptFile{"MenuDecryptFile"};
inline constexpr Named<QAction> MenuDecryptFolder{"MenuDecryptFolder"};
inline constexpr Named<QAction> MenuEncryptFile{"MenuEncryptFile"};
inline constexpr Named<QAction> MenuEncryptFolder{"MenuEncryptFolder"};
inline constexpr Named<QMenu> MenuFile{"MenuFile"};
inline constexpr Named<QMenu> MenuLockAfter{"MenuLockAfter"};
inline constexpr Named<QAction> MenuOpen{"MenuOpen"};
inline constexpr Named<QMenu> MenuOptions{"MenuOptions"};
inline constexpr Named<QAction> MenuSaveAs{"MenuSaveAs"};
inline constexpr Named<QAction> MenuSaveFile{"MenuSaveFile"};
inline constexpr Named<QAction> MenuSecureDeleteFolder{"MenuSecureDeleteFolder"};
inline constexpr Named<QAction> mnuAbout{"mnuAbout"};
inline constexpr Named<QAction> mnuClose{"mnuClose"};
inline constexpr Named<QAction> mnuEncryptFileNames{"mnuEncryptFileNames"};
inline constexpr Named<QAction> mnuLock{"mnuLock"};
inline constexpr Named<QAction> mnuWordWrap{"mnuWordWrap"};
inline constexpr Named<QTabWidget> PageControl1{"PageControl1"};
inline constexpr Named<QWidget> Panel1{"Panel1"};
inline constexpr Named<QProgressBar> ProgressBar1{"ProgressBar1"};
inline constexpr Named<QLineEdit> pwEdit{"pwEdit"};
inline constexpr Named<QAction> pwShow{"pwShow", "pwEdit"};
inline constexpr Named<QLabel> StatusCursor{"StatusCursor"};
inline constexpr Named<TStatusLine> StatusLine{"StatusLine"};
inline constexpr Named<QWidget> TabSheetEdit{"TabSheetEdit"};
inline constexpr Named<QWidget> TabSheetEncrypt{"TabSheetEncrypt"};
inline constexpr Named<QWidget> TabSheetLog{"TabSheetLog"};

class Window {
 public:
  Window();
  ~Window();

  TMainForm& form() { return *form_; }
  TMainForm* operator->() { return form_.get(); }
  ScriptedDialogs& dialogs() { return *dialogs_; }
  // The control of that name; a missing one ends the test program.
  template <class T>
  T* operator[](Named<T> control) const {
    const QObject* scope = form_.get();
    if (control.within != nullptr) scope = (*this)[Named<QObject>{control.within}];
    T* found = scope->findChild<T*>(QString::fromLatin1(control.name));
    if (found == nullptr) qFatal("the window has no control named %s", control.name);
    return found;
  }

  // A path in the test's own folder.
  std::string Path(const QString& name) const;
  // A reference container from the containers' test data (made apart from
  // this project).
  static std::string Fixture(const QString& name);

  void TypePassword(const QString& text);
  void TypeText(const QString& text);  // at the end of the editor's text
  QString EditorText();
  QString Title() { return form_->windowTitle(); }
  // The log's lines without their time stamps; fails the test if any line
  // lacks the "hh:mm:ss - " or "hh:mm:ss " form.
  QStringList LogMessages();
  QStringList LogLines();
  QString Status();
  // Runs `act` once, as the log takes its first line that starts with
  // `prefix`, before anything else the window does: a batch, which runs on
  // a worker, is then at that line and waits for its next answer from the
  // window.
  void WhenLogged(const QString& prefix, std::function<void()> act);

  // The answers the password check and the confirmation of a new password
  // need for one command that encrypts.
  void ConfirmPassword(const QString& password);

 private:
  QTemporaryDir dir_;
  ScriptedDialogs* dialogs_;
  std::unique_ptr<TMainForm> form_;
};

// Drops the offscreen platform's warnings about window features it lacks;
// the tests do not use them.
void QuietPlatformWarnings();

QByteArray ReadAll(const std::string& path);
void WriteAll(const std::string& path, const QByteArray& bytes);
bool Exists(const std::string& path);
QString Q(const std::string& text);

// Holds the exclusive advisory lock on a file (as another program would)
// until it goes out of scope.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace quillbox::app::testing
