// The batch commands on files and folders (encrypt, decrypt, secure
// delete) and their Cancel.
#include <utility>

#include "app/batch/batch_part.h"
#include "app/batch/batch_services.h"
#include "app/common/off_thread.h"
#include "app/dialogs/dialogs.h"
#include "containers/batch/batch_summary.h"
#include "containers/batch/file_batch.h"
#include "containers/batch/folder_walk.h"
#include "containers/core/outcome.h"
#include "containers/files/file_decryption.h"
#include "containers/session/session.h"
#include "platform/file_name.h"
#include "platform/folder.h"

namespace quillbox::app {
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

namespace {

constexpr const char* kEncryptFilter = "All Files (*.*)|*.*";
constexpr const char* kDecryptFilter = "Encrypted Files (*.sec)|*.sec|All Files (*.*)|*";
constexpr const char* kSecureDeleteFilter = "All Files (*.*)";

using containers::BatchKind;
using containers::FileBatch;

// What a decryption leaves the user to decide or to know: the containers
// whose outputs looked like random data (and were not written), and how many
// outputs were written but kept unverified.
struct DecryptionEnd {
  std::vector<std::string> randomLooking;
  std::size_t keptUnverified = 0;
  // Canceled, locked or closing meanwhile: nothing more is asked.
  bool stopped = false;

  void Count(const std::string& path, containers::Outcome outcome) {
    if (outcome == containers::Outcome::LikelyWrongPassword) randomLooking.push_back(path);
    if (outcome == containers::Outcome::KeptUnverified) ++keptUnverified;
  }
};

// The one question at the end of a decryption whose outputs looked like
// random data; No (the default) leaves them unwritten.
bool AskToKeepRandomLooking(Dialogs& dialogs, std::size_t count) {
  const bool one = count == 1;
  return dialogs.AskYesNo(
      "Decrypt Files",
      Count(count, "file", "files") + " looked like random data, as a wrong password gives, and " +
          (one ? "was" : "were") + " not written; " +
          (one ? "its container was" : "their containers were") +
          " kept.\n\nCompressed or encrypted files look like this too. If you are sure of "
          "the password, they can be written all the same, their containers kept beside "
          "them.\n\nDecrypt " +
          (one ? "it" : "them") + " anyway?");
}

// The box at the end of a decryption that kept outputs unverified: the
// status line alone is easily missed.
void TellKeptUnverified(Dialogs& dialogs, std::size_t count) {
  const bool one = count == 1;
  dialogs.Message(Count(count, "decrypted file", "decrypted files") + " could not be verified:" +
                  " nothing in " + (one ? "it" : "them") + " proves the password right. " +
                  (one ? "Its container was" : "Their containers were") + " kept beside " +
                  (one ? "it" : "them") + "; the Log tab says which.");
}

}  // namespace

void TBatchPart::RunBatch(FileBatch& files, const std::string& verb, const Step& step) {
  // Ends the run on every way out, an error included, before the summary and
  // before the error is reported.
  struct RunEnd {
    TBatchPart& part;
    const containers::BatchSummary& summary;
    ~RunEnd() {
      part.lastSummary_ = summary.Text();
      part.batch_.reset();
      part.ClearProgressBar();
      part.form_.EndActivity();
    }
  };
  containers::BatchSummary summary(verb, containers::BatchSummary::Form::WhatHappened);
  // Encrypting or decrypting the file the editor has open would change it
  // under the editor; a deletion names it in its question and is confirmed.
  const std::string document = form_.CurrentFileName();
  if (!document.empty() && files.Kind() != BatchKind::Delete) {
    files.LeaveAlone(document, "it is the document open in the editor");
  }
  CallBackOnWindowThread(files);
  // A session of the run's own, whose operations report through host_;
  // being new, it begins a new batch of notes on overwrites.
  containers::Session session(host_);
  {
    const RunEnd end{*this, summary};
    batch_.emplace(files.Sizes());
    // Escape is Cancel's alone while the run lasts, even with the find bar
    // open (two actions on one key would both stay silent): the state says
    // so for both.
    form_.BeginActivity(Activity::Batch);
    // Where the bar and Cancel are, whichever command started the run.
    form_.ShowPage(TabSheetEncrypt);
    const FileBatch::Operation operation =
        [&](const platform::Folder& folder, const std::string& name,
            containers::DeviceGroup& group) { return step(session, folder, name, group); };
    RunWhileEventsGoOn([&] { files.Run(summary, operation, StopCheck()); });
  }
}

void TBatchPart::CallBackOnWindowThread(FileBatch& files) {
  files.FileFinished = [this] {
    host_.Queue([this] {
      MoveProgressBar(static_cast<std::int64_t>(batch_->FinishFile()),
                      static_cast<std::int64_t>(batch_->Total()));
    });
  };
  // An error names the file it came from in its box.
  files.ErrorFrom = [this](const std::string& path) {
    host_.OnWindowThread([this, &path] { form_.Subject() = path; });
  };
  if (files.FileEnded) {
    files.FileEnded = [this, ended = files.FileEnded](const std::string& path,
                                                      containers::Outcome outcome) {
      host_.OnWindowThread([&] { ended(path, outcome); });
    };
  }
  if (files.CheckNamed) {
    files.CheckNamed = [this, check = files.CheckNamed](const std::string& path) {
      return host_.OnWindowThread([&] { return check(path); });
    };
  }
}

FileBatch::StopReason TBatchPart::StopCheck() {
  // The first file goes ahead whatever happens as the run starts, as a stop
  // takes effect after the file in hand: a Cancel clicked in the moment the
  // worker takes up the run is a Cancel during its first file.
  return [this, first = true]() mutable -> std::optional<std::string> {
    if (std::exchange(first, false)) return std::nullopt;
    return host_.OnWindowThread([this]() -> std::optional<std::string> {
      if (form_.State().stop == StopReason::None) return std::nullopt;
      return WhyStopped();
    });
  };
}

std::string TBatchPart::WhyStopped() const {
  switch (form_.State().stop) {
    case StopReason::Canceled:
      return "Cancelled";
    case StopReason::Locked:
      return "Locked";
    case StopReason::Closing:
    case StopReason::None:
      break;
  }
  return "Closing";
}

void TBatchPart::btnCancelClick() {
  if (!Available(When::Running, form_.State())) return;
  form_.ChangeState([](WindowState& state) { state.RequestStop(StopReason::Canceled); });
  form_.Log("Stopping after the current file");
}

void TBatchPart::EncryptPaths(const std::vector<std::string>& paths) {
  FileBatch files(paths, BatchKind::Encrypt, host_, true);
  EncryptBatch(files);
}

void TBatchPart::EncryptBatch(FileBatch& files) {
  RunBatch(files, "encrypted",
           [](containers::Session& session, const platform::Folder& folder, const std::string& name,
              containers::DeviceGroup& group) { return session.EncryptFile(folder, name, group); });
}

void TBatchPart::RunWith(RunAnswers& answers, const std::vector<std::string>& paths, bool encrypt) {
  struct Answered {
    BatchHost& host;
    ~Answered() { host.AnswerFrom(nullptr); }
  };
  host_.AnswerFrom(&answers);
  const Answered answered{host_};
  lastSummary_.clear();
  form_.Guard(encrypt ? "Encrypt" : "Decrypt", [&] {
    if (encrypt) {
      EncryptPaths(paths);
    } else {
      DecryptPaths(paths);
    }
  });
}

void TBatchPart::DecryptPaths(const std::vector<std::string>& paths) {
  FileBatch files(paths, BatchKind::Decrypt, host_, true);
  DecryptBatch(files);
}

void TBatchPart::DecryptBatch(FileBatch& files) {
  DecryptionEnd end;
  files.FileEnded = [&](const std::string& path, containers::Outcome outcome) {
    end.Count(path, outcome);
    end.stopped = end.stopped || form_.State().stop != StopReason::None;
  };
  RunBatch(files, "decrypted",
           [](containers::Session& session, const platform::Folder& folder, const std::string& name,
              containers::DeviceGroup& group) { return session.DecryptFile(folder, name, group); });
  if (end.stopped || form_.State().locked) return;
  if (!end.randomLooking.empty() &&
      AskToKeepRandomLooking(form_.dialogs(), end.randomLooking.size())) {
    FileBatch again(end.randomLooking, BatchKind::Decrypt, host_, false);
    end.randomLooking.clear();
    again.FileEnded = [&](const std::string& path, containers::Outcome outcome) {
      end.Count(path, outcome);
    };
    RunBatch(again, "decrypted",
             [](containers::Session& session, const platform::Folder& folder,
                const std::string& name, containers::DeviceGroup& group) {
               return session.DecryptFile(folder, name, group, containers::RandomLooking::Keep);
             });
  }
  if (end.keptUnverified > 0) TellKeptUnverified(form_.dialogs(), end.keptUnverified);
}

// A folder command reaches every file below the folder, and a chooser
// confirmed with Enter may name a folder the user did not mean (the one it
// opened in): the question names the folder and what the command will touch,
// with Cancel as the default.
bool TBatchPart::AskFolderCommand(const std::string& folder, const FileBatch& files) {
  const containers::FolderPlan plan = containers::FolderPlan::Make(folder);
  std::size_t subfolders = 0;
  for (const containers::FolderEntry& entry : plan.Entries()) {
    if (entry.kind == containers::FolderEntry::Kind::Folder &&
        entry.folder != containers::FolderEntry::kNoFolder) {
      ++subfolders;
    }
  }
  const bool encrypt = files.Kind() == BatchKind::Encrypt;
  const std::string what = Count(files.FileCount(), encrypt ? "file" : "encrypted file",
                                 encrypt ? "files" : "encrypted files");
  const std::string question =
      std::string(encrypt ? "Encrypt" : "Decrypt") + " the folder " + folder + "?\n\n" + what +
      " in it and its " + Count(subfolders, "subfolder", "subfolders") + " will be " +
      (encrypt ? "encrypted, each replacing its plain file." : "decrypted.");
  if (form_.dialogs().Choose(question, {encrypt ? "&Encrypt" : "&Decrypt"})) return true;
  form_.Log(std::string(encrypt ? "Encrypt" : "Decrypt") + " Folder cancelled");
  return false;
}

void TBatchPart::SecureDeletePaths(const std::vector<std::string>& paths,
                                   const std::string& named) {
  FileBatch files(paths, BatchKind::Delete, host_, true);
  // Named buttons, as the folder commands have: "Yes" to a question about
  // deleting reads too easily as "yes, I saw it"; Cancel is the default.
  if (!form_.dialogs().Choose(SecureDeleteQuestion(paths, named, files), {"&Delete"})) {
    form_.Log("secure delete canceled");
    return;
  }
  SecureDeleteBatch(files);
}

void TBatchPart::SecureDeleteFile(const std::string& path) {
  FileBatch files({path}, BatchKind::Delete, host_, false);
  SecureDeleteBatch(files);
}

void TBatchPart::SecureDeleteBatch(FileBatch& files) {
  RunBatch(
      files, "deleted",
      [](containers::Session& session, const platform::Folder& folder, const std::string& name,
         containers::DeviceGroup& group) { return session.SecureDeleteFile(folder, name, group); });
}

void TBatchPart::btnEncryptClick() {
  if (form_.PasswordMissing()) return;
  TFileDialog& open = form_.OpenDialog();
  open.Title = "Encrypt Files";
  open.AcceptLabel = "&Encrypt";
  open.Filter = kEncryptFilter;
  if (!form_.dialogs().ExecuteOpen(open)) return;
  if (!form_.PasswordConfirmed()) return;
  EncryptPaths(open.Files);
}

void TBatchPart::btnDecryptFilesClick() {
  if (form_.PasswordMissing()) return;
  TFileDialog& open = form_.OpenDialog();
  open.Title = "Decrypt Files";
  open.AcceptLabel = "&Decrypt";
  open.Filter = kDecryptFilter;
  open.FilterIndex = form_.EncryptFileNames() ? 2 : 1;
  if (!form_.dialogs().ExecuteOpen(open)) return;
  DecryptPaths(open.Files);
}

void TBatchPart::btnSecureDeleteClick() {
  TFileDialog& open = form_.OpenDialog();
  open.Title = "Secure Delete";
  open.AcceptLabel = "&Delete";
  open.Filter = kSecureDeleteFilter;
  if (!form_.dialogs().ExecuteOpen(open)) return;
  SecureDeletePaths(open.Files, open.FileName);
}

void TBatchPart::MenuEncryptFolderClick() {
  if (form_.PasswordMissing()) return;
  const auto folder = form_.dialogs().ChooseFolder("Encrypt Folder");
  if (!folder) return;
  FileBatch files({*folder}, BatchKind::Encrypt, host_, true);
  if (!AskFolderCommand(*folder, files) || !form_.PasswordConfirmed()) return;
  EncryptBatch(files);
}

void TBatchPart::MenuDecryptFolderClick() {
  if (form_.PasswordMissing()) return;
  const auto folder = form_.dialogs().ChooseFolder("Decrypt Folder");
  if (!folder) return;
  FileBatch files({*folder}, BatchKind::Decrypt, host_, true);
  if (!AskFolderCommand(*folder, files)) return;
  DecryptBatch(files);
}

void TBatchPart::MenuSecureDeleteFolderClick() {
  const auto folder = form_.dialogs().ChooseFolder("Secure Delete Folder");
  if (!folder) return;
  SecureDeletePaths({*folder}, *folder);
}

// What goes, where, and whether the document open in the editor goes with
// it; the box's title is short, the question whole.
std::string TBatchPart::SecureDeleteQuestion(const std::vector<std::string>& paths,
                                             const std::string& named,
                                             const FileBatch& files) const {
  const std::string first = platform::NamedPath(named);
  const std::size_t others = paths.size() - 1;
  std::string question;
  if (files.HasFolders()) {
    question = "Securely delete " +
               (others == 0 ? "the folder " + first
                            : first + " and " + Count(others, "other item", "other items")) +
               "?\n\n" + Count(files.FileCount(), "file", "files") +
               " will be overwritten and deleted for good, and the folders left empty removed.";
  } else {
    question = "Securely delete " + platform::FileNameOf(first) +
               (others == 0 ? "" : " and " + Count(others, "other file", "other files")) +
               "?\n\nIn " + platform::FolderPart(first) + ". " +
               (others == 0 ? "It is" : "They are") + " overwritten and deleted for good.";
  }
  const std::string document = form_.CurrentFileName();
  for (const std::string& path : paths) {
    const std::string root = platform::NamedPath(path);
    if (document == root || document.rfind(root + "/", 0) == 0) {
      question += "\n\nThe document open in the editor, " + platform::FileNameOf(document) +
                  ", is among them.";
      break;
    }
  }
  return question;
}

}  // namespace quillbox::app
