// Key derivers: objects that hand out a stream of derived key bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace quillbox::hash {

class IKDF {
 public:
  virtual ~IKDF() = default;

  // Overwrites the deriver's copies of its secrets with zeros.
  virtual void Clear() = 0;
  // The next `count` bytes of the derived-key stream: successive calls for a
  // and then b bytes return the first a + b bytes split at a. A count of 0 or
  // less raises EArgumentHashException and changes nothing.
  virtual std::vector<std::uint8_t> DeriveBytes(std::int32_t count) = 0;
};

// Base of the concrete derivers; adds nothing to the interface.
class TKDF : public virtual IKDF {};

}  // namespace quillbox::hash
