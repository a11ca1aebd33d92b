/*
 * Moves bytes between streams in bounded pieces and turns failures into log lines or renewed
 * exceptions. The stream wrappers write to the inner stream first and count afterwards, so a write
 * that throws counts neither as pending nor as progress.
 */
#include "containers/files/file_steps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "containers/format/file_names.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/secure_zero.h"

namespace quillbox::containers {
namespace {

// How much is written between two writeback starts.
constexpr std::uint64_t kWritebackStep = 8 << 20;
// How much is written between two progress reports: often enough for a
// responsive window, rare enough to cost nothing measurable.
constexpr std::uint64_t kProgressStep = 4 << 20;

}  // namespace

void CopyBytes(platform::Stream& source, platform::Stream& destination, std::uint64_t count,
               CopyBuffer& buffer) {
  while (count > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, CopyBuffer::kSize));
    // Marked before the read, so that bytes which arrive before a failing read raises are wiped
    // too.
    buffer.Used(n);
    source.ReadBuffer(buffer.Data(), n);
    destination.Write(buffer.Data(), n);
    count -= n;
  }
}

void WritebackStream::Write(const void* buffer, std::size_t count) {
  file_.Write(buffer, count);
  pending_ += count;
  if (pending_ < kWritebackStep) return;
  // Writeback can only start for bytes the system already has, so the file's own buffer is emptied
  // first. With 8 MiB pending and the position at 24 MiB, the range starts at 16 MiB.
  file_.Flush();
  const std::uint64_t end = file_.Position();
  platform::StartWriteback(file_.Descriptor(), end > pending_ ? end - pending_ : 0, pending_);
  pending_ = 0;
}

void ProgressStream::Write(const void* buffer, std::size_t count) {
  inner_.Write(buffer, count);
  Count(count);
}

void ProgressStream::Count(std::size_t count) {
  written_ += count;
  unreported_ += count;
  if (unreported_ < kProgressStep) return;
  // Back to zero, not down by one step: a single write of 10 MiB gives one report, not two.
  unreported_ = 0;
  host_.ShowProgress(static_cast<std::int64_t>(base_ + written_),
                     static_cast<std::int64_t>(total_));
}

bool FolderSyncedOrSay(Host& host, const platform::Folder& folder, int error,
                       const std::string& what) {
  if (error == 0) return true;
  host.Log("Error: " + what + " may not have reached the device: the folder " +
           (folder.Path().empty() ? std::string(".") : folder.Path()) + " could not be synced (" +
           std::strerror(error) + ")");
  return false;
}

Outcome FailureRuleFor(Host& host, const char* verb, const std::string& path) {
  const std::string doing = std::string("Cannot ") + verb + " \"" + path + "\": ";
  try {
    // Raises the handled error anew to sort it by type. ETargetError is also an EFileError, so its
    // handler must come first, or a full disk would be logged as one file's failure.
    throw;
  } catch (const ETargetError& e) {
    throw ETargetError(doing + e.what(), e.Path(), e.ErrorNumber());
  } catch (const platform::EFileError& e) {
    host.Log("Error: " + doing + e.what());
  } catch (const platform::EStreamError& e) {
    host.Log("Error: " + doing + e.what());
  }
  return Outcome::Failed;
}

}  // namespace quillbox::containers
