// What the fuzz targets share: a check that stops the run with its reason,
// an in-memory open file and host for the container operations, and an
// independent implementation of the container format over OpenSSL's
// libcrypto.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "containers/core/host.h"
#include "platform/file.h"
#include "platform/memory_stream.h"

namespace quillbox::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A property that failed: libFuzzer keeps the input that made it fail.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

inline constexpr const char* kPassword = "correct horse battery staple";

// An open file that lives in memory; it has no descriptor.
class MemoryFile final : public platform::File {
 public:
  MemoryFile(const Bytes& bytes, std::string path) : stream_(bytes), path_(std::move(path)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return stream_.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override { stream_.Write(buffer, count); }
  std::uint64_t Position() const override { return stream_.Position(); }
  void SetPosition(std::uint64_t position) override { stream_.SetPosition(position); }
  std::uint64_t Size() const override { return stream_.Size(); }
  void SetSize(std::uint64_t size) override { stream_.SetSize(size); }
  void Flush() override {}
  void Sync() override {}
  void Close() override {}
  const std::string& Path() const override { return path_; }
  int Descriptor() const override { return -1; }

 private:
  platform::MemoryStream stream_;
  std::string path_;
};

// A host whose password field holds kPassword and that shows nothing.
class QuietHost final : public containers::Host {
 public:
  void Log(const std::string&) override {}
  bool PasswordMissing() override { return false; }
  std::string Password() override { return kPassword; }
  bool EncryptFileNames() override { return true; }
  void ShowProgress(std::int64_t, std::int64_t) override {}
};

// The format rebuilt over libCrypto, from the layout alone: AES-256 in CBC
// mode from the encryption of a zero block, and a last partial block XORed
// with the encryption of the ciphertext block before it.
namespace reference {
// SHA-256 of PBKDF2-HMAC-SHA-256(password, upper-case hex of the salt, 1000
// iterations, 32 bytes).
Bytes ContainerKey(const std::string& password, const Bytes& salt);
// SHA-256 of the lower-case hex of SHA-1(UTF-16LE of an ASCII password) and
// the nonce.
Bytes NameKey(const std::string& asciiPassword, const Bytes& nonce);
Bytes Decipher(const Bytes& key, const Bytes& cipherText);
Bytes Encipher(const Bytes& key, const Bytes& plainText);
}  // namespace reference

}  // namespace quillbox::fuzz
