#include "window_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace quillbox::app::testing {

namespace {

// Types as a keyboard would, one character at a time; characters beyond
// ASCII arrive as key events that carry only their text.
void Type(QWidget* widget, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '\n') {
      QTest::keyClick(widget, Qt::Key_Return);
    } else if (c.unicode() < 128) {
      QTest::keyClicks(widget, QString(c));
    } else {
      const int length = c.isHighSurrogate() ? 2 : 1;
      const QString character = text.mid(i, length);
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
      i += length - 1;
    }
  }
}

QtMessageHandler previousHandler = nullptr;

void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support")) return;
  if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

Window::Window() {
  // Closing a window must not end the test program.
  QApplication::setQuitOnLastWindowClosed(false);
  // The one remembered setting (Lock After) goes to a test folder.
  QStandardPaths::setTestModeEnabled(true);
  QuietPlatformWarnings();
  auto dialogs = std::make_unique<ScriptedDialogs>();
  dialogs_ = dialogs.get();
  form_ = std::make_unique<TMainForm>(std::move(dialogs));
  form_->show();
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) qWarning("the window did not become active");
}

Window::~Window() = default;

std::string Window::Path(const QString& name) const {
  return dir_.filePath(name).toStdString();
}

// The window locks every file it opens, and ctest runs test programs in
// parallel, so two programs opening the same reference file at once would
// refuse each other. Each program therefore opens its own copies.
std::string Window::Fixture(const QString& name) {
  static QTemporaryDir copies;
  const QString copy = copies.filePath(name);
  QFile::remove(copy);
  QFile::copy(QStringLiteral(QUILLBOX_TEST_DATA) + "/" + name, copy);
  return copy.toStdString();
}

void Window::TypePassword(const QString& text) {
  (*this)[pwEdit]->clear();
  Type((*this)[pwEdit], text);
}

void Window::TypeText(const QString& text) {
  (*this)[MemoEditor]->moveCursor(QTextCursor::End);
  Type((*this)[MemoEditor], text);
}

QString Window::EditorText() {
  return Q(form_->EditorText());
}

QStringList Window::LogLines() {
  const QString text = (*this)[MemoLog]->toPlainText();
  return text.isEmpty() ? QStringList() : text.split('\n');
}

void Window::WhenLogged(const QString& prefix, std::function<void()> act) {
  auto pending = std::make_shared<std::function<void()>>(std::move(act));
  QObject::connect((*this)[MemoLog], &QPlainTextEdit::textChanged, form_.get(),
                   [this, prefix, pending] {
                     if (!*pending) return;
                     const QStringList messages = LogMessages();
                     if (messages.isEmpty() || !messages.last().startsWith(prefix)) return;
                     const std::function<void()> run = std::move(*pending);
                     *pending = nullptr;
                     run();
                   });
}

namespace {

// Whether the storage under the test's folder lets an overwrite reach old
// data depends on the machine (a tmpfs or a solid-state /tmp); the notes that
// say so are tested with the containers, and left out of the window's logs.
bool IsStorageNote(const QString& message) {
  return message.startsWith("Note: ") &&
         (message.contains("overwriting cannot reach") || message.contains("may not reach") ||
          message.contains("the drive may keep old copies"));
}

}  // namespace

QStringList Window::LogMessages() {
  static const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d( - |( -+ $))"));
  QStringList messages;
  for (const QString& line : LogLines()) {
    const QRegularExpressionMatch match = stamped.match(line);
    if (!match.hasMatch()) {
      qWarning("log line without time stamp: %s", qPrintable(line));
      return {"<unstamped>"};
    }
    const QString message = line.mid(match.capturedLength(1) == 3 ? 11 : 9);
    if (!IsStorageNote(message)) messages << message;
  }
  return messages;
}

QString Window::Status() {
  return (*this)[StatusLine]->Message();
}

void Window::ConfirmPassword(const QString& password) {
  dialogs_->passwordAnswers.push_back(password.toStdString());
}

void QuietPlatformWarnings() {
  static const bool quiet = [] {
    previousHandler = qInstallMessageHandler(DropPlatformNoise);
    return true;
  }();
  (void)quiet;
}

QByteArray ReadAll(const std::string& path) {
  QFile file(Q(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void WriteAll(const std::string& path, const QByteArray& bytes) {
  QFile file(Q(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", path.c_str());
  }
}

bool Exists(const std::string& path) {
  return QFileInfo::exists(Q(path));
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

FileLock::FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  // A lock on a separate open file description conflicts with the program's
  // own, exactly as one held by another process does.
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) qFatal("cannot lock %s", path.c_str());
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quillbox::app::testing
