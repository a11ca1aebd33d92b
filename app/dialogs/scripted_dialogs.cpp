/*
 * Answers dialog calls without showing anything. Each call first appends what it was asked to
 * `shown`, then takes the front entry of the queue for its kind through Next, or a fallback that
 * means cancelled or No when the queue is empty. Message and ShowError only record. AskPassword
 * and ConfirmPassword draw on one queue, so its entries must stand in the order in which the
 * questions will come.
 */
#include "app/dialogs/scripted_dialogs.h"

namespace quillbox::app {
namespace {

// The front answer is moved out before pop_front destroys it. A queued nullopt and an empty queue
// both read as a cancel, but only the queued one is used up.
template <class T>
T Next(std::deque<T>& answers, T fallback) {
  if (answers.empty()) return fallback;
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

std::vector<ScriptedDialogs::Shown> ScriptedDialogs::Of(const std::string& kind) const {
  std::vector<Shown> found;
  for (const Shown& s : shown) {
    if (s.kind == kind) found.push_back(s);
  }
  return found;
}

void ScriptedDialogs::Record(const std::string& kind, const std::string& text,
                             const std::string& title, const FileDialogSettings* dialog) {
  // The settings are copied before the caller writes its answer into them, so the record holds
  // what was proposed, not what was chosen.
  shown.push_back({kind, text, title, dialog ? *dialog : FileDialogSettings()});
}

bool ScriptedDialogs::ExecuteOpen(FileDialogSettings& dialog) {
  Record("open", {}, {}, &dialog);
  const std::optional<OpenChoice> choice = Next(openChoices, std::optional<OpenChoice>());
  // A choice without files counts as a cancel, which also keeps front() below from being called on
  // an empty list.
  if (!choice || choice->files.empty()) return false;
  dialog.Files = choice->files;
  dialog.FileName = choice->fileName.empty() ? choice->files.front() : choice->fileName;
  return true;
}

bool ScriptedDialogs::ExecuteSave(FileDialogSettings& dialog) {
  Record("save", {}, {}, &dialog);
  const std::optional<std::string> choice = Next(saveChoices, std::optional<std::string>());
  if (!choice) return false;
  dialog.FileName = *choice;
  dialog.Files = {*choice};
  return true;
}

void ScriptedDialogs::Message(const std::string& text) {
  Record("message", text);
}

Answer ScriptedDialogs::AskYesNoCancel(const std::string& text) {
  Record("yesnocancel", text);
  return Next(yesNoCancelAnswers, Answer::Cancel);
}

bool ScriptedDialogs::AskYesNo(const std::string& title, const std::string& text) {
  Record("yesno", text, title);
  return Next(yesNoAnswers, false);
}

std::optional<std::string> ScriptedDialogs::AskPassword(const std::string& title,
                                                        const std::string& prompt) {
  Record("password", prompt, title);
  return Next(passwordAnswers, std::optional<std::string>());
}

// As the real dialog does, a typed answer that does not match is not given
// back: the mismatch is recorded as a showing of its own, and the next
// answer is taken as the one typed again.
std::optional<ConfirmedAnswer> ScriptedDialogs::ConfirmPassword(const std::string& title,
                                                                const std::string& prompt,
                                                                const PasswordCheck& matches) {
  Record("password", prompt, title);
  for (;;) {
    std::optional<std::string> answer = Next(passwordAnswers, std::optional<std::string>());
    // Taken on every pass, a cancelled one included, so each password answer pairs with one flag.
    // With answers "a", "b" and flags false, true, a mismatch on "a" is recorded and "b" is
    // returned as generated, without being checked. The loop ends at the latest when the answers
    // run out, as Next then gives nullopt.
    const bool generated = Next(generatedAnswers, false);
    if (!answer) return std::nullopt;
    if (generated || !matches || matches(*answer))
      return ConfirmedAnswer{std::move(*answer), generated};
    Record("password", kPasswordsDiffer, title);
  }
}

std::optional<std::string> ScriptedDialogs::ChooseFolder(const std::string& title) {
  Record("folder", {}, title);
  return Next(folderChoices, std::optional<std::string>());
}

std::optional<std::size_t> ScriptedDialogs::Choose(const std::string& text,
                                                   const std::vector<std::string>& choices) {
  std::string captions;
  // Choices "A" and "B" are recorded as "A|B", in the title field.
  for (const std::string& choice : choices) captions += (captions.empty() ? "" : "|") + choice;
  Record("choose", text, captions);
  return Next(choiceAnswers, std::optional<std::size_t>());
}

void ScriptedDialogs::ShowError(const std::string& text) {
  Record("error", text);
}

std::optional<int> ScriptedDialogs::AskLineNumber(int current, int max) {
  Record("line", {});
  // Record has just appended this showing, so back() is the one to complete.
  shown.back().lineCurrent = current;
  shown.back().lineMax = max;
  return Next(lineAnswers, std::optional<int>());
}

}  // namespace quillbox::app
