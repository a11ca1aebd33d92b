// The project's root exception. Every family of failures (cipher, hash, stream,
// file) derives from it, so a boundary can catch "anything of ours" in one place.
#pragma once

#include <stdexcept>
#include <string>

namespace quillbox {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillbox
