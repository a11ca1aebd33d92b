/*
 * Checks how a finished digest is read as an integer, compared and printed. Integer conversions
 * take the bytes as big-endian and demand the exact width, failing with a text that names the
 * type. Message builds that text and InvalidOperationText captures the one thrown, so each failure
 * is a plain string comparison.
 */
#include "hash/hash_result.h"

#include <gtest/gtest.h>

#include "hash/hash_exceptions.h"
#include "test_support.h"

namespace quillbox::hash {
namespace {

using testing::Bytes;
using testing::FromHex;

std::string Message(const char* type) {
  return std::string("Current Data Structure cannot be Represented as an \"") + type + "\" Type.";
}

template <typename F>
std::string InvalidOperationText(F&& call) {
  try {
    call();
  } catch (const EInvalidOperationHashException& e) {
    return e.what();
  }
  // This text equals no result of Message, so a call that wrongly succeeds fails the comparison.
  // Exceptions of other types are not caught here.
  return "no exception";
}

TEST(THashResult, ConversionsOfMatchingLength) {
  EXPECT_EQ(THashResult(FromHex("9C")).AsUInt8(), 0x9C);
  EXPECT_EQ(THashResult(FromHex("0102")).AsUInt16(), 0x0102);
  EXPECT_EQ(THashResult(FromHex("01020304")).AsUInt32(), 0x01020304u);
  EXPECT_EQ(THashResult(FromHex("01020304")).AsInt32(), 0x01020304);
  // The top bit is set, so the same four bytes that make 0xFFFFFFFE unsigned read as -2.
  EXPECT_EQ(THashResult(FromHex("FFFFFFFE")).AsInt32(), -2);
  EXPECT_EQ(THashResult(FromHex("0102030405060708")).AsUInt64(), 0x0102030405060708u);
}

// Each conversion requires the exact length: shorter and longer digests both
// fail with the type's own text.
TEST(THashResult, ConversionsOfOtherLengthsFail) {
  for (const std::size_t size : {0u, 3u, 32u}) {
    const THashResult r(Bytes(size, 0xAB));
    EXPECT_EQ(InvalidOperationText([&] { r.AsUInt8(); }), Message("UInt8")) << size;
    EXPECT_EQ(InvalidOperationText([&] { r.AsUInt16(); }), Message("UInt16")) << size;
    EXPECT_EQ(InvalidOperationText([&] { r.AsUInt32(); }), Message("UInt32")) << size;
    EXPECT_EQ(InvalidOperationText([&] { r.AsInt32(); }), Message("Int32")) << size;
    EXPECT_EQ(InvalidOperationText([&] { r.AsUInt64(); }), Message("UInt64")) << size;
  }
  // Two bytes would suit AsUInt16, and eight AsUInt64, but a digest longer than the type is
  // refused, not cut down.
  EXPECT_EQ(InvalidOperationText([] { THashResult(Bytes(2)).AsUInt8(); }), Message("UInt8"));
  EXPECT_EQ(InvalidOperationText([] { THashResult(Bytes(8)).AsUInt32(); }), Message("UInt32"));
}

TEST(THashResult, SameAsHexTextAndHashCode) {
  const THashResult a(FromHex("00AB10"));
  const THashResult same(FromHex("00AB10"));
  // A shared beginning is not enough for equality, whichever side is the shorter.
  const THashResult prefix(FromHex("00AB"));
  const THashResult other(FromHex("00AB11"));
  EXPECT_TRUE(a.SameAs(same));
  EXPECT_FALSE(a.SameAs(prefix));
  EXPECT_FALSE(prefix.SameAs(a));
  EXPECT_FALSE(a.SameAs(other));
  EXPECT_EQ(a.HashCode(), same.HashCode());
  EXPECT_NE(a.HashCode(), other.HashCode());
  EXPECT_EQ(a.ToHexText(false), "00AB10");
  EXPECT_EQ(a.ToHexText(true), "00-AB-10");
}

}  // namespace
}  // namespace quillbox::hash
