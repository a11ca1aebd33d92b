// A seekable byte stream: the one abstraction that cipher stream operations,
// hashing and the container code move bytes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace quillbox::platform {

// A read or write that could not move the bytes asked for.
class EStreamError : public Error {
 public:
  using Error::Error;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

class Stream {
 public:
  virtual ~Stream() = default;
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Reads up to `count` bytes at the current position and advances it.
  // Returns how many bytes were read: fewer than asked only at the end.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;

  // Writes `count` bytes at the current position, growing the stream as
  // needed, and advances the position. Raises on any failure, so a short
  // write never passes unnoticed.
  virtual void Write(const void* buffer, std::size_t count) = 0;

  virtual std::uint64_t Position() const = 0;
  // Any position is allowed; reading past the end returns 0 bytes, writing
  // past the end fills the gap with zeros.
  virtual void SetPosition(std::uint64_t position) = 0;
  virtual std::uint64_t Size() const = 0;
  // Truncates or extends (with zeros). The position is left where it was.
  virtual void SetSize(std::uint64_t size) = 0;

  // Reads exactly `count` bytes or raises EStreamError "Stream read error".
  void ReadBuffer(void* buffer, std::size_t count);

  // Copies exactly `count` bytes from `source`'s position to this stream's
  // position; raises "Stream read error" if the source runs short.
  void CopyFrom(Stream& source, std::uint64_t count);
};

}  // namespace quillbox::platform
