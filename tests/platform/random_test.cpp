/*
 * Checks random output by its properties, since the bytes themselves cannot be predicted. Fresh
 * buffers must differ, seeded generators must spread their values evenly, and GUID texts must fit
 * one form without repeating. The two uniformity tests tally each drawn value and pass the tallies
 * to ChiSquare, whose result grows as the counts move away from an even spread.
 */
#include <array>
#include <regex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/guid.h"
#include "platform/pseudo_random.h"
#include "platform/secure_random.h"

namespace qp = quillbox::platform;

namespace {

// Pearson's chi-square statistic of `counts` against a uniform expectation.
double ChiSquare(const std::vector<std::uint64_t>& counts, std::uint64_t total) {
  const double expected = double(total) / double(counts.size());
  double sum = 0;
  for (auto c : counts) sum += (double(c) - expected) * (double(c) - expected) / expected;
  return sum;
}

}  // namespace

TEST(SecureRandom, FillsFreshBytes) {
  std::array<std::uint8_t, 64> a{}, b{};
  qp::SecureRandomBytes(a.data(), a.size());
  qp::SecureRandomBytes(b.data(), b.size());
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<std::uint8_t, 64>{}));
  // A null pointer is acceptable together with a zero count.
  qp::SecureRandomBytes(nullptr, 0);
}

TEST(PseudoRandom, FillBelow255IsUniformAndNeverFF) {
  // Fixed seeds keep the statistic deterministic; several seeds keep it honest.
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    qp::PseudoRandom gen(seed);
    std::vector<std::uint8_t> bytes(1'000'003);
    gen.FillBelow255(bytes.data(), bytes.size());
    std::vector<std::uint64_t> counts(255);
    for (auto b : bytes) {
      // ASSERT stops the test here, because 0xFF would index one past the 255 counters.
      ASSERT_NE(b, 0xFF);
      ++counts[b];
    }
    // 254 degrees of freedom: mean 254, standard deviation 22.5.
    EXPECT_LT(ChiSquare(counts, bytes.size()), 254 + 6 * 22.5);
  }
}

TEST(PseudoRandom, BelowIsUniformOverItsRange) {
  qp::PseudoRandom gen(7);
  std::vector<std::uint64_t> counts(62);
  const int draws = 620'000;
  for (int i = 0; i < draws; ++i) {
    const auto v = gen.Below(62);
    ASSERT_LT(v, 62u);
    ++counts[v];
  }
  // Each of the 62 values is expected 10,000 times. With 61 degrees of freedom the standard
  // deviation is sqrt(122), about 11, so the limit is 127.
  EXPECT_LT(ChiSquare(counts, draws), 61 + 6 * 11.0);
  EXPECT_EQ(gen.Below(1), 0u);
}

TEST(PseudoRandom, SeededFromTheSecureSourceByDefault) {
  qp::PseudoRandom a, b;
  EXPECT_NE(a.Next(), b.Next());
}

TEST(Guid, BracedUpperCaseVersion4AndFresh) {
  const std::regex form(
      "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string guid = qp::NewGuidText();
    // 32 hex digits, 4 hyphens and 2 braces make 38.
    ASSERT_EQ(guid.size(), 38u);
    ASSERT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 1000u);
}
