// Ctrl+C during a batch: the file in progress is finished (an operation cut
// off in the middle would leave its temporary file behind, and a secure
// deletion half done), then the batch stops and says how far it got.
#pragma once

namespace quillbox::cli {

// While it lives, SIGINT only sets a flag that the batch reads between
// files; afterwards SIGINT does what it did before.
class StopOnInterrupt {
 public:
  StopOnInterrupt();
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // SIGINT arrived since the object was made.
  bool Requested() const;
};

}  // namespace quillbox::cli
