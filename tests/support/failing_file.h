// A disk that fills up: files opened through FailingOpener write normally
// until, all files together, `budget` bytes have been written; every write
// after that fails as on a full disk (ENOSPC), having written what fitted.
// Files may be written from several threads at once.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_opener.h"
#include "tests/support/file_doubles.h"

namespace quillbox::testing {

class FailingOpener : public platform::FileOpener {
 public:
  explicit FailingOpener(std::uint64_t budget) : budget_(std::make_shared<Budget>(budget)) {}
  using platform::FileOpener::Open;
  std::unique_ptr<platform::File> Open(const platform::FileAt& at,
                                       platform::FileMode mode) override {
    return std::make_unique<FailingFile>(std::make_unique<platform::FileStream>(at, mode), budget_);
  }
  // Lets every later write through.
  void Unlimited() { *budget_ = UINT64_MAX; }
  std::uint64_t Left() const { return *budget_; }

 private:
  using Budget = std::atomic<std::uint64_t>;

  class FailingFile final : public ForwardingFile {
   public:
    FailingFile(std::unique_ptr<platform::File> file, std::shared_ptr<Budget> budget)
        : ForwardingFile(std::move(file)), budget_(std::move(budget)) {}
    void Write(const void* buffer, std::size_t count) override {
      std::uint64_t left = *budget_;
      std::size_t allowed = 0;
      do {
        allowed = count <= left ? count : static_cast<std::size_t>(left);
      } while (!budget_->compare_exchange_weak(left, left - allowed));
      Real().Write(buffer, allowed);
      if (allowed < count) {
        Real().Flush();
        throw platform::EFileError(platform::DescribeFailure("Cannot write file", Path(), ENOSPC),
                                   Path(), ENOSPC);
      }
    }

   private:
    std::shared_ptr<Budget> budget_;
  };

  std::shared_ptr<Budget> budget_;
};

}  // namespace quillbox::testing
