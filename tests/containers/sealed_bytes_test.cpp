// Bytes sealed in memory under a random key wrapped for each password: each
// of the passwords opens them, any other opens nothing, and the sealed form
// holds neither the bytes nor the passwords.
#include "containers/passwords/sealed_bytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using quillbox::containers::SealedBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SealedBytes, OpensForEachPasswordAndNoOther) {
  const std::string text = "Dear diary,\nthe key is under the mat.\n";
  const std::string lockPassword = "lock pass", documentPassword = "document pass";
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, text.size()}) {
    SCOPED_TRACE(size);
    const Bytes original(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
    Bytes plain = original;
    SealedBytes sealed;
    sealed.Seal(plain, {&lockPassword, &documentPassword});
    EXPECT_TRUE(sealed.Holds());
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(sealed.Open(lockPassword), original);
    EXPECT_EQ(sealed.Open(documentPassword), original);  // and again: the seal stays
    EXPECT_EQ(sealed.Open("lock pas"), std::nullopt);
    EXPECT_EQ(sealed.Open(""), std::nullopt);
    sealed.Clear();
    EXPECT_FALSE(sealed.Holds());
    EXPECT_EQ(sealed.Open(lockPassword), std::nullopt);
  }
}

// Sealing twice replaces the first seal: its password no longer opens it.
TEST(SealedBytes, ASecondSealReplacesTheFirst) {
  const std::string first = "first", second = "second";
  Bytes a{1, 2, 3}, b{4, 5};
  SealedBytes sealed;
  sealed.Seal(a, {&first});
  sealed.Seal(b, {&second});
  EXPECT_EQ(sealed.Open(first), std::nullopt);
  EXPECT_EQ(sealed.Open(second), (Bytes{4, 5}));
}

}  // namespace
