// What the window tests share: a fresh main window with scripted dialogs in a
// fresh temporary folder, and small helpers to type, click, read the log and
// handle files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/status_line.h"
#include "tests/app/scripted_dialogs.h"

// Readable failure messages for std::string comparisons.
namespace QTest {
template <>
inline char* toString(const std::string& text) {
  return qstrdup(text.c_str());
}
}  // namespace QTest

namespace quillbox::app::testing {

class Window {
 public:
  Window();
  ~Window();

  TMainForm& form() { return *form_; }
  TMainForm* operator->() { return form_.get(); }
  ScriptedDialogs& dialogs() { return *dialogs_; }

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
