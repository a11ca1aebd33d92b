// Files for tests that stand in for a real one: one with nothing behind it,
// and one that passes everything to a real file, for a test to change one
// call of it (a write that fails, or lets the test act in between).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/file.h"

namespace quillbox::testing {

// A file with nothing behind it: it reads nothing, keeps nothing, and its
// waits end as soon as they are served. Without a descriptor it has no file
// system, so a device group syncs it on its own.
class NullFile : public platform::File {
 public:
  explicit NullFile(std::string name = "null") : name_(std::move(name)) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void*, std::size_t) override {}
  std::uint64_t Position() const override { return 0; }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t Size() const override { return 0; }
  void SetSize(std::uint64_t) override {}
  void Flush() override {}
  void Sync() override {}
  void Close() override {}
  const std::string& Path() const override { return name_; }
  int Descriptor() const override { return -1; }

 private:
  std::string name_;
};

// Everything goes to the real file `file`.
class ForwardingFile : public platform::File {
 public:
  explicit ForwardingFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return file_->Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override { file_->Write(buffer, count); }
  std::uint64_t Position() const override { return file_->Position(); }
  void SetPosition(std::uint64_t position) override { file_->SetPosition(position); }
  std::uint64_t Size() const override { return file_->Size(); }
  void SetSize(std::uint64_t size) override { file_->SetSize(size); }
  void Flush() override { file_->Flush(); }
  void Sync() override { file_->Sync(); }
  void Close() override { file_->Close(); }
  const std::string& Path() const override { return file_->Path(); }
  int Descriptor() const override { return file_->Descriptor(); }

 protected:
  platform::File& Real() { return *file_; }

 private:
  std::unique_ptr<platform::File> file_;
};

}  // namespace quillbox::testing
