// A stream over an open file: what the container operations write through.
// The product's only implementation is FileStream; tests put their own in
// front of it (a file that fails after N bytes) through the operations'
// opener, so no failure switch lives in the product.
#pragma once

#include <string>

#include "platform/stream.h"

namespace quillbox::platform {

class File : public Stream {
 public:
  // Writes out buffered bytes.
  virtual void Flush() = 0;
  // Flush, then make the data reach the device (fdatasync).
  virtual void Sync() = 0;
  // Flush and close; raises on a write or close failure. Idempotent.
  virtual void Close() = 0;
  virtual const std::string& Path() const = 0;
  // The open file's descriptor, for calls on the file itself (attributes,
  // writeback); -1 once closed.
  virtual int Descriptor() const = 0;
};

}  // namespace quillbox::platform
