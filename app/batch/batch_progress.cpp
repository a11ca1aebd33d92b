#include "app/batch/batch_progress.h"

#include <algorithm>

namespace quillbox::app {

BatchProgress::BatchProgress(const std::vector<std::uint64_t>& sizes) {
  weights_.reserve(sizes.size());
  for (const std::uint64_t size : sizes) {
    weights_.push_back(std::max<std::uint64_t>(size, 1));
    total_ += weights_.back();
  }
}

std::uint64_t BatchProgress::Within(std::int64_t done, std::int64_t total) {
  if (current_ >= weights_.size()) return done_;
  const double share = std::clamp(
      static_cast<double>(done) / static_cast<double>(std::max<std::int64_t>(total, 1)), 0.0, 1.0);
  const auto within = static_cast<std::uint64_t>(share * static_cast<double>(weights_[current_]));
  // A file that reports a second stage from its start again (or a smaller
  // figure for any other reason) keeps the bar where it was.
  done_ = std::max(done_, start_ + std::min(within, weights_[current_]));
  return done_;
}

std::uint64_t BatchProgress::FinishFile() {
  if (current_ >= weights_.size()) return done_;
  start_ += weights_[current_++];
  done_ = std::max(done_, start_);
  return done_;
}

}  // namespace quillbox::app
