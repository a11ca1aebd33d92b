#include "containers/plaintext_check.h"

#include "containers/random_data_check.h"

namespace quillbox::containers {

PlaintextVerdict CheckPlaintext(const std::vector<std::uint8_t>& sample, std::uint64_t) {
  if (sample.size() < kRandomCheckMinimum) return PlaintextVerdict::Unverified;
  return LooksLikeRandomData(sample) ? PlaintextVerdict::Noise : PlaintextVerdict::Verified;
}

}  // namespace quillbox::containers
