// Steps that the file pipelines (encryption, decryption, secure deletion)
// share: the failure rule, copying with large buffers, writeback and
// progress.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "containers/core/host.h"
#include "containers/core/outcome.h"
#include "containers/files/output_file.h"
#include "platform/file_name.h"
#include "platform/file_stream.h"
#include "platform/folder.h"
#include "platform/stream.h"
#include "platform/wiped.h"
#include "platform/wiped_block.h"

namespace quillbox::containers {

// One large buffer for copies between files, wiped as far as it was used when
// it goes out of scope.
// Large enough that every read and write bypasses the file streams' own
// buffers and costs one system call per mebibyte.
class CopyBuffer {
 public:
  static constexpr std::size_t kSize = 1 << 20;
  CopyBuffer() : bytes_(kSize) {}
  std::uint8_t* Data() { return bytes_.Data(); }
  // The first `count` bytes hold data now: they are wiped at the end.
  void Used(std::size_t count) { bytes_.Used(count); }

 private:
  platform::WipedBlock bytes_;
};

// Copies exactly `count` bytes from `source`'s position to `destination`'s
// through `buffer`. Raises "Stream read error" when the source runs short.
void CopyBytes(platform::Stream& source, platform::Stream& destination, std::uint64_t count,
               CopyBuffer& buffer);

// Passes writes on to a file and starts their way to the device every few
// mebibytes, so that the flush at the end overlaps with the work before it
// instead of waiting for all of it.
class WritebackStream final : public platform::Stream {
 public:
  explicit WritebackStream(platform::File& file) : file_(file) {}
  std::size_t Read(void* buffer, std::size_t count) override { return file_.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override { return file_.Position(); }
  void SetPosition(std::uint64_t position) override { file_.SetPosition(position); }
  std::uint64_t Size() const override { return file_.Size(); }
  void SetSize(std::uint64_t size) override { file_.SetSize(size); }

 private:
  platform::File& file_;
  std::uint64_t pending_ = 0;  // bytes written since the last writeback started
};

// Passes writes on to another stream and, every few mebibytes, reports how far
// a long write has got as host.ShowProgress(base + written, total), so that a
// window's progress display moves within one large file.
class ProgressStream final : public platform::Stream {
 public:
  ProgressStream(platform::Stream& inner, Host& host, std::uint64_t base, std::uint64_t total)
      : inner_(inner), host_(host), base_(base), total_(total) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner_.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override { return inner_.Position(); }
  void SetPosition(std::uint64_t position) override { inner_.SetPosition(position); }
  std::uint64_t Size() const override { return inner_.Size(); }
  void SetSize(std::uint64_t size) override { inner_.SetSize(size); }
  // Counts `count` bytes written to the inner stream past this one.
  void Count(std::size_t count);

 private:
  platform::Stream& inner_;
  Host& host_;
  std::uint64_t base_;
  std::uint64_t total_;
  std::uint64_t written_ = 0;
  std::uint64_t unreported_ = 0;
};

// Whether a removal or rename in `folder` reached the device, `error` being
// what the wait for the folder gave (see device_group.h); when it did not,
// says so ("Error: the removal of report.pdf may not have reached the
// device: ...") and answers false.
bool FolderSyncedOrSay(Host& host, const platform::Folder& folder, int error,
                       const std::string& what);

// The failure rule (see session.h), applied to the error being handled: call
// it only inside a handler. A failure of the target (ETargetError: a full
// disk, a folder that takes no files) is raised again with the operation and
// the file in front of its message ("Cannot encrypt "/home/u/report.pdf":
// ..."), so that whoever shows it can say what was being done to which file,
// and ends the batch; any other file or stream error concerns this one file:
// it is logged the same way and the answer is Failed. Anything else is raised
// as it is.
Outcome FailureRuleFor(Host& host, const char* verb, const std::string& path);

// Runs `step`, one file's operation, under the failure rule.
template <typename Step>
Outcome UnderFailureRule(Host& host, const char* verb, const std::string& path, Step step) {
  try {
    return step();
  } catch (...) {
    return FailureRuleFor(host, verb, path);
  }
}

// Runs `step` on the file `path` names, through the folder that holds it;
// when that folder cannot be opened there is no file to work on.
template <typename Step>
Outcome AtNamedPath(const std::string& path, Step step) {
  std::optional<platform::Folder> folder;
  try {
    folder.emplace(platform::Folder::Holding(path));
  } catch (const platform::EFileError&) {
    return Outcome::Skipped;
  }
  return step(*folder, platform::FileNameOf(path));
}

}  // namespace quillbox::containers
