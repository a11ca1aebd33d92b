#include "containers/verdict/plaintext_check.h"

namespace quillbox::containers {
namespace {

bool LooksLikeNoise(const std::vector<std::uint8_t>& sample) {
  if (sample.size() < kNoiseMinimum) return false;
  if (IsMostlyText(sample) || HasFormatHint(sample)) return false;
  // 255 degrees of freedom: mean 255, standard deviation sqrt(510) = 22.6.
  // Eight deviations keep noise in even at 16 bytes, where the statistic is
  // coarse; structured data lands far above.
  constexpr double kLimit = 255.0 + 8.0 * 22.6;
  return ChiSquareUniform(sample) < kLimit && ChiSquareOfSteps(sample) < kLimit;
}

}  // namespace

std::string_view VerifiedFormat(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize) {
  if (sample.size() >= kTextMinimum && IsMostlyText(sample)) return "text";
  if (const auto format = StrongSignatureFormat(sample); !format.empty()) return format;
  if (IsJpeg(sample)) return "jpeg";
  return CompressedFormat(sample, fileSize);
}

PlaintextVerdict CheckPlaintext(const std::vector<std::uint8_t>& sample, std::uint64_t fileSize) {
  if (!VerifiedFormat(sample, fileSize).empty()) return PlaintextVerdict::Verified;
  if (LooksLikeNoise(sample)) return PlaintextVerdict::Noise;
  return PlaintextVerdict::Unverified;
}

}  // namespace quillbox::containers
