// Where a batch of files stands, in bytes, so that one progress bar can move
// across the whole batch: a large file moves it smoothly, a small one barely,
// and it never swings back when the next file starts.
//
// The per-file operations report progress as (done, total) of their own work
// on the file in hand, whatever units they count in; this maps such a report
// into the byte range the file takes in the batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillbox::app {

class BatchProgress {
 public:
  // One size per file, in the batch's order. An empty file still takes one
  // byte, so that finishing it moves the bar and the total is never 0.
  explicit BatchProgress(const std::vector<std::uint64_t>& sizes);

  // The bytes of the whole batch.
  std::uint64_t Total() const { return total_; }
  // The bytes counted as done so far; it only ever grows.
  std::uint64_t Done() const { return done_; }

  // The file in hand has done `done` of `total` units of its work (a total
  // of 0 or less counts as 1). Returns Done().
  std::uint64_t Within(std::int64_t done, std::int64_t total);
  // The file in hand is finished, whatever it reported; the next one starts.
  // Returns Done().
  std::uint64_t FinishFile();

 private:
  std::vector<std::uint64_t> weights_;
  std::size_t current_ = 0;
  std::uint64_t start_ = 0;  // bytes of the files before the current one
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace quillbox::app
