// Bytes sealed in memory under a random key wrapped for each password (typed,
// or only verified and no longer in hand): each of the passwords opens them,
// any other opens nothing, and the sealed form holds neither the bytes nor
// the passwords.
#include "containers/passwords/sealed_bytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "containers/passwords/password_verifier.h"

using quillbox::containers::PasswordVerifier;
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

// The document's password, no longer typed anywhere, opens the seal through
// its verifier's key, as the password typed at sealing does; the key leaves
// the verifier while the seal is shut, and whichever password opens the seal
// gives it back, ready for the next seal.
TEST(SealedBytes, AVerifierTheSealTookItsKeyFromOpensItToo) {
  const std::string typed = "typed at lock", document = "document pass";
  for (const std::string* opener : {&typed, &document}) {
    SCOPED_TRACE(*opener);
    PasswordVerifier verifier;
    verifier.Set(document);
    const Bytes key = verifier.Key();
    Bytes plain{1, 2, 3, 4, 5};
    SealedBytes sealed;
    sealed.Seal(plain, {&typed}, &verifier);
    EXPECT_FALSE(verifier.HoldsKey());
    EXPECT_TRUE(verifier.Matches(document));
    EXPECT_EQ(sealed.Open("neither", &verifier), std::nullopt);
    EXPECT_FALSE(verifier.HoldsKey());
    EXPECT_EQ(sealed.Open(*opener, &verifier), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(verifier.Key(), key);

    // Sealed again after that, both passwords open it again.
    Bytes again{6};
    sealed.Seal(again, {&typed}, &verifier);
    EXPECT_EQ(sealed.Open(typed), Bytes{6});
    EXPECT_EQ(sealed.Open(document), Bytes{6});
  }
  // A verifier without its key adds no password.
  PasswordVerifier keyless;
  keyless.Set(document);
  keyless.DropKey();
  Bytes plain{7};
  SealedBytes sealed;
  sealed.Seal(plain, {&typed}, &keyless);
  EXPECT_EQ(sealed.Open(document), std::nullopt);
  EXPECT_EQ(sealed.Open(typed), Bytes{7});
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
