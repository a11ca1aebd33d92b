// How long the window takes to open a 50 MB document into its editor, against
// the bare editor control taking the same text in the same run:
//
//   editor-read-decode-50mb-s
//                            the container steps of the open alone, as the
//                            window's worker runs them (the session's
//                            OpenDocument: read, decrypt, decode), seconds,
//                            the fastest of three
//   editor-first-text-50mb-s from Enter in the password field to the first
//                            lines of the document painted, seconds
//   editor-open-50mb-s       Open through the window (read, decrypt, decode,
//                            show), seconds
//   editor-open-50mb-bare-s  QPlainTextEdit::setPlainText of the same text
//   editor-open-50mb-ratio   the bare control's time over the window's: the
//                            share of the open that the control itself takes
//   editor-save-50mb-s       Save of the opened document, seconds
//   editor-open-50mb-longest-stall-s
//                            the longest time the window's events waited
//                            during either open, the second of which
//                            replaces the first one's document (the bare
//                            control takes its whole time in one stall)
//   editor-save-50mb-longest-stall-s
//                            the same during the save
//
// The informative lines before them split the open into its steps, as the
// in-memory steps (the whole container read into a buffer, deciphered into a
// second one, decoded from that) would take them. Run with
// QT_QPA_PLATFORM=offscreen (scripts/bench does).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "containers/format/document_text.h"
#include "containers/format/sealing.h"
#include "containers/session/session.h"
#include "platform/file_stream.h"
#include "platform/memory_stream.h"

namespace qc = quillbox::containers;
namespace qp = quillbox::platform;

namespace {

constexpr std::size_t kDocumentBytes = 50u * 1000u * 1000u;
constexpr const char* kPassword = "benchmark password";
constexpr int kRounds = 2;

// Lines of words of varied length, with a few characters beyond ASCII, as a
// long diary or a pasted log would have.
std::string MakeText(std::size_t size) {
  static const char* const words[] = {"the",   "quick", "brown",  "fox",   "jumps",   "over",
                                      "lazy",  "dog",   "grüße",  "naïve", "façade",  "42",
                                      "notes", "bank",  "garden", "key",   "tuesday", "€"};
  std::mt19937 random(7);
  std::string text;
  text.reserve(size + 100);
  std::size_t lineLength = 0;
  while (text.size() < size) {
    text += words[random() % std::size(words)];
    lineLength += 6;
    if (lineLength > 20 + random() % 100) {
      text += '\n';
      lineLength = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

void WriteDocument(const std::string& path, const std::string& text) {
  qp::MemoryStream plain;
  qc::WriteDocumentPlaintext(text, plain);
  plain.SetPosition(0);
  quillbox::cipher::TRijndael cipher;
  qp::MemoryStream container;
  qc::SealToBuffer(cipher, container, kPassword, plain);
  qp::FileStream file(path, qp::FileMode::Create);
  file.Write(container.Data(), container.Size());
}

double Seconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Lets the window lay out and paint what it now shows.
void Settle(QWidget& window) {
  QApplication::processEvents();
  window.repaint();
  QApplication::processEvents();
}

// The in-memory container steps, each step's share printed as it ends.
double DecryptAndDecode(const std::string& path) {
  QElapsedTimer timer, step;
  timer.start();
  step.start();
  const auto note = [&](const char* name) {
    std::printf("editor open step %s: %.3f s\n", name, Seconds(step));
    step.restart();
  };
  qp::MemoryStream container;
  {
    qp::FileStream file(path, qp::FileMode::Read);
    container.Reserve(file.Size());
    container.CopyFrom(file, file.Size());
  }
  note("read");
  quillbox::cipher::TRijndael cipher;
  qp::MemoryStream plain;
  qc::OpenFromBuffer(cipher, container, kPassword, plain);
  note("derive the key and decipher");
  qc::DecodedDocument decoded = qc::DecodeDocumentPlaintext(plain.Data(), plain.Size());
  note("decode");
  const std::string text = qc::NormaliseLineBreaks(std::move(decoded.text));
  note("normalise line breaks");
  return Seconds(timer);
}

// What the window's worker gives the session: the password, and nothing
// to ask or show.
class BenchHost final : public qc::Host {
 public:
  void Log(const std::string& message) override {
    std::printf("editor session log: %s\n", message.c_str());
  }
  bool PasswordMissing() override { return false; }
  std::string Password() override { return kPassword; }
  bool EncryptFileNames() override { return false; }
  void ShowProgress(std::int64_t, std::int64_t) override {}
};

// The container steps of the window's open: a session made, the document
// read, deciphered and decoded into its text. A wrong text counts as never
// done.
double ReadAndDecode(const std::string& path, const std::string& expected) {
  QElapsedTimer timer;
  timer.start();
  BenchHost host;
  qc::Session session(host);
  const std::optional<qc::OpenedDocument> opened = session.OpenDocument(path);
  const double seconds = Seconds(timer);
  if (opened && opened->clean && opened->text == expected) return seconds;
  std::printf("editor read-decode gave a WRONG TEXT\n");
  return 1e9;
}

double BareOpen(const std::string& text) {
  QPlainTextEdit editor;
  editor.setLineWrapMode(QPlainTextEdit::NoWrap);
  editor.resize(550, 300);
  editor.show();
  Settle(editor);
  QElapsedTimer timer;
  timer.start();
  editor.setPlainText(QString::fromStdString(text));
  Settle(editor);
  return Seconds(timer);
}

// Runs `act` and measures the longest time the window's events waited
// meanwhile: a zero-interval timer notes the gaps between its turns.
template <class Act>
double LongestStall(const Act& act) {
  QElapsedTimer sinceEvents;
  double longestStall = 0;
  QTimer heartbeat;
  heartbeat.setInterval(0);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longestStall = std::max(longestStall, Seconds(sinceEvents));
    sinceEvents.restart();
  });
  sinceEvents.start();
  heartbeat.start();
  act();
  longestStall = std::max(longestStall, Seconds(sinceEvents));
  heartbeat.stop();
  return longestStall;
}

// The first line of each round's document, so that the round's first text
// is told from what the editor showed before.
std::string RoundMark(int round) {
  return "round " + std::to_string(round + 1);
}

// Notes the time from `timer`'s start to the first painting of the editor
// while its first line is `mark`.
class FirstTextWatch : public QObject {
 public:
  FirstTextWatch(QPlainTextEdit& editor, const QString& mark, const QElapsedTimer& timer)
      : editor_(editor), mark_(mark), timer_(timer) {
    editor_.viewport()->installEventFilter(this);
  }
  ~FirstTextWatch() override { editor_.viewport()->removeEventFilter(this); }
  double seconds = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (seconds < 0 && event->type() == QEvent::Paint &&
        editor_.document()->firstBlock().text() == mark_) {
      seconds = Seconds(timer_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPlainTextEdit& editor_;
  const QString mark_;
  const QElapsedTimer& timer_;
};

struct WindowOpenTimes {
  double whole = 0;
  double firstText = 0;
  double longestStall = 0;
};

// Opens the document through the window's Open (the password typed, Enter
// pressed in the password field), as a file given at start-up opens.
WindowOpenTimes WindowOpen(quillbox::app::TMainForm& form, const std::string& path,
                           const std::string& mark) {
  form.pwEdit->setText(kPassword);
  form.OpenAtStart(path);
  WindowOpenTimes times;
  QElapsedTimer timer;
  timer.start();
  const FirstTextWatch firstText(*form.Editor().MemoEditor, QString::fromStdString(mark), timer);
  times.longestStall = LongestStall([&] { emit form.pwEdit->returnPressed(); });
  Settle(form);
  times.whole = Seconds(timer);
  times.firstText = firstText.seconds;
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTemporaryDir work;
  const std::string body = MakeText(kDocumentBytes);
  std::vector<std::string> paths;
  for (int round = 0; round < kRounds; ++round) {
    paths.push_back(work.filePath(QString("big%1.sec").arg(round)).toStdString());
    WriteDocument(paths.back(), RoundMark(round) + "\n" + body);
  }
  const std::string text = RoundMark(kRounds - 1) + "\n" + body;
  std::printf("editor document: %zu bytes of text, %lld lines\n", text.size(),
              static_cast<long long>(std::count(text.begin(), text.end(), '\n') + 1));
  std::printf("editor read, decrypt and decode in memory: %.3f s\n",
              DecryptAndDecode(paths.front()));
  double readDecode = 1e9;
  for (int round = 0; round < 3; ++round) {
    const double seconds = ReadAndDecode(paths.back(), text);
    std::printf("editor read, decrypt and decode, round %d: %.3f s\n", round + 1, seconds);
    readDecode = std::min(readDecode, seconds);
  }

  // The two sides alternate, each keeping its fastest round: on a shared
  // machine interference only ever adds time. The stall is the exception:
  // the second open replaces a whole document, which the first does not,
  // so the worse of the two is the figure.
  quillbox::app::TMainForm form;
  form.show();
  Settle(form);
  double bare = 1e9;
  double open = 1e9;
  double firstText = 1e9;
  double stall = 0;
  for (int round = 0; round < kRounds; ++round) {
    bare = std::min(bare, BareOpen(text));
    const WindowOpenTimes times = WindowOpen(form, paths[round], RoundMark(round));
    std::printf("editor open, round %d: %.3f s, first text %.3f s, longest stall %.3f s\n",
                round + 1, times.whole, times.firstText, times.longestStall);
    open = std::min(open, times.whole);
    firstText = std::min(firstText, times.firstText < 0 ? 1e9 : times.firstText);
    stall = std::max(stall, times.longestStall);
  }
  const bool whole = form.Editor().MemoEditor->document()->characterCount() - 1 ==
                     QString::fromStdString(text).size();
  std::printf("editor open %s\n", whole ? "complete" : "INCOMPLETE");

  QElapsedTimer timer;
  timer.start();
  form.Editor().MemoEditor->verticalScrollBar()->setValue(
      form.Editor().MemoEditor->verticalScrollBar()->maximum());
  Settle(form);
  std::printf("editor scroll to the end: %.3f s\n", Seconds(timer));

  timer.restart();
  const double saveStall = LongestStall([&] { form.Editor().btnSaveEditor->click(); });
  Settle(form);
  const double save = Seconds(timer);
  const bool saved =
      form.MemoLog->toPlainText().contains(QString::fromStdString("File saved as " + paths.back()));
  std::printf("editor save %s\n", saved ? "complete" : "FAILED");

  std::printf("editor-read-decode-50mb-s %.3f\n", readDecode);
  std::printf("editor-first-text-50mb-s %.3f\n", firstText);
  std::printf("editor-open-50mb-s %.3f\n", open);
  std::printf("editor-open-50mb-bare-s %.3f\n", bare);
  std::printf("editor-open-50mb-ratio %.2f\n", bare / open);
  std::printf("editor-save-50mb-s %.3f\n", save);
  std::printf("editor-open-50mb-longest-stall-s %.3f\n", stall);
  std::printf("editor-save-50mb-longest-stall-s %.3f\n", saveStall);
  return whole && saved && readDecode < 1e9 ? 0 : 1;
}
