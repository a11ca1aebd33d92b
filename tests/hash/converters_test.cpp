/*
 * Checks the conversions between text, bytes, hex and big-endian words, and the helpers that fill
 * and compare byte ranges. Expected values are written out as hex and turned into bytes by
 * FromHex. The tests share no state, and where a range can be refused they pin the last accepted
 * bounds as well as the exception.
 */
#include "hash/converters.h"

#include <cstring>
#include <type_traits>

#include <gtest/gtest.h>

#include "hash/hash_exceptions.h"
#include "test_support.h"

namespace quillbox::hash {
namespace {

using testing::Bytes;
using testing::FromHex;

// Checked at compile time, because handlers written for a base class rely on this hierarchy.
static_assert(std::is_base_of_v<Error, EHashException>);
static_assert(std::is_base_of_v<EHashException, EArgumentHashException>);
static_assert(std::is_base_of_v<EHashException, EArgumentNilHashException>);
static_assert(std::is_base_of_v<EHashException, EIndexOutOfRangeHashException>);
static_assert(std::is_base_of_v<EHashException, EInvalidOperationHashException>);
static_assert(std::is_base_of_v<EHashException, ENotImplementedHashException>);

struct TextCase {
  const char* label;
  std::string text;
  const char* hex;
};

// Valid UTF-8 comes back unchanged (the boundaries of each sequence length per
// Unicode table 3-7); ill-formed input gives one U+FFFD (EF BF BD) per maximal
// subpart, as in the examples of Unicode section 3.9.
TEST(TextToBytes, Utf8) {
  // ED A0 80 gives three replacements because A0 cannot follow ED, so each byte stands alone,
  // while the cut-off E2 82 is a valid start and gives one. The "A" after \x98 is a separate
  // literal because A would otherwise be read as another hex digit of the escape.
  const TextCase cases[] = {
      {"empty", "", ""},
      {"ascii", "abc", "616263"},
      {"u with diaeresis", "\xC3\xBC", "C3BC"},
      {"U+007F", "\x7F", "7F"},
      {"U+0080", "\xC2\x80", "C280"},
      {"U+07FF", "\xDF\xBF", "DFBF"},
      {"U+0800", "\xE0\xA0\x80", "E0A080"},
      {"U+FFFF", "\xEF\xBF\xBF", "EFBFBF"},
      {"U+10000", "\xF0\x90\x80\x80", "F0908080"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "F48FBFBF"},
      {"stray continuation", "a\x80z", "61EFBFBD7A"},
      {"byte that never leads", "\xFF", "EFBFBD"},
      {"overlong two-byte", "\xC0\xAF", "EFBFBDEFBFBD"},
      {"overlong three-byte", "\xE0\x80\xAF", "EFBFBDEFBFBDEFBFBD"},
      {"encoded surrogate", "\xED\xA0\x80", "EFBFBDEFBFBDEFBFBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "EFBFBDEFBFBDEFBFBDEFBFBD"},
      {"truncated four-byte then ascii",
       "\xF0\x9F\x98"
       "A",
       "EFBFBD41"},
      {"truncated at end", "a\xE2\x82", "61EFBFBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToBytes(c.text, TEncoding::UTF8()), FromHex(c.hex)) << c.label;
  }
}

TEST(TextToBytes, NilEncodingFails) {
  try {
    TextToBytes("abc", nullptr);
    // FAIL returns from the test without reaching the handler, and an exception of another type
    // passes the handler by and fails the test in the framework.
    FAIL() << "no exception";
  } catch (const EArgumentNilHashException& e) {
    EXPECT_STREQ(e.what(), "Encoding Instance Cannot Be Nil");
  }
}

TEST(TUTF8Encoding, UnpairedSurrogatesBecomeReplacement) {
  const TEncoding& utf8 = *TEncoding::UTF8();
  // D800 has no low half after it and DC00 no high half before it, so each becomes three bytes;
  // the pair D83D DE00 becomes four. The total is 1 + 3 + 1 + 3 + 4 = 12.
  const std::u16string text =
      u"a\xD800"
      u"b\xDC00\xD83D\xDE00";  // ..., then U+1F600
  const Bytes expected = FromHex("61 EFBFBD 62 EFBFBD F09F9880");
  // This has to stop the test on a mismatch, since GetBytes gets a bare pointer and cannot see how
  // large the buffer is.
  ASSERT_EQ(utf8.GetByteCount(text), expected.size());
  Bytes bytes(expected.size());
  utf8.GetBytes(text, bytes.data());
  EXPECT_EQ(bytes, expected);
}

TEST(BytesToHexText, GroupedAndUngrouped) {
  const struct {
    const char* hex;
    const char* ungrouped;
    const char* grouped;
  } cases[] = {
      {"", "", ""},
      {"0A", "0A", "0A"},
      {"0AFF", "0AFF", "0A-FF"},
      {"00AB10", "00AB10", "00-AB-10"},
      {"0123456789ABCDEF", "0123456789ABCDEF", "01-23-45-67-89-AB-CD-EF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BytesToHexText(FromHex(c.hex), false), c.ungrouped) << c.hex;
    EXPECT_EQ(BytesToHexText(FromHex(c.hex), true), c.grouped) << c.hex;
  }
}

TEST(BytesToDashedHex, RangesAndBounds) {
  const Bytes bytes = FromHex("01 02 03 04");
  // The arguments are a start index and a count. Start 4 with count 0 is accepted at the very end
  // of four bytes, while start 2 with count 3 would need index 4 and throws.
  EXPECT_EQ(BytesToDashedHex(bytes, 1, 2), "02-03");
  EXPECT_EQ(BytesToDashedHex(bytes, 3, 1), "04");
  EXPECT_EQ(BytesToDashedHex(bytes, 4, 0), "");
  EXPECT_EQ(BytesToDashedHex(Bytes{}), "");
  EXPECT_THROW(BytesToDashedHex(bytes, 2, 3), EIndexOutOfRangeHashException);
  EXPECT_THROW(BytesToDashedHex(bytes, -1, 1), EIndexOutOfRangeHashException);
}

TEST(CopyBigEndian32, BytesToWordsAndBack) {
  const Bytes bytes = FromHex("01020304 A0B0C0D0");
  std::uint32_t words[2] = {};
  CopyBigEndian32(bytes.data(), 0, words, 0, 8);
  // Comparing the words as numbers makes the expectation the same on hosts of either byte order.
  EXPECT_EQ(words[0], 0x01020304u);
  EXPECT_EQ(words[1], 0xA0B0C0D0u);

  Bytes back(8);
  CopyBigEndian32(words, 0, back.data(), 0, 8);
  EXPECT_EQ(back, bytes);
}

// The word-by-word path (aligned index and count) and the byte-by-byte path
// (anything else) must place every byte the same way.
TEST(CopyBigEndian32, UnalignedCopiesMatchWholeWords) {
  const Bytes bytes = FromHex("1122334455667788 99AABBCC");
  std::uint32_t whole[3] = {};
  CopyBigEndian32(bytes.data(), 0, whole, 0, 12);

  std::uint32_t pieces[3] = {};
  // Indexes and counts are in bytes even on the word side. The middle piece covers bytes 3 to 8,
  // so it finishes word 0, fills word 1 and starts word 2.
  CopyBigEndian32(bytes.data(), 0, pieces, 0, 3);
  CopyBigEndian32(bytes.data(), 3, pieces, 3, 6);
  CopyBigEndian32(bytes.data(), 9, pieces, 9, 3);
  EXPECT_EQ(0, std::memcmp(whole, pieces, sizeof(whole)));
  // The comparison above would also pass if both paths were wrong in the same way, so one word is
  // checked by value.
  EXPECT_EQ(pieces[2], 0x99AABBCCu);
}

TEST(ReadBigEndian, ValuesAndBounds) {
  // The leading FF puts the values at odd index 1. Of the nine bytes, a 64-bit read from 1 takes
  // the last eight; from 2 it would need index 9, as would a 32-bit read from 6.
  const Bytes bytes = FromHex("FF 01020304 05060708");
  EXPECT_EQ(ReadUInt32BigEndian(bytes, 1), 0x01020304u);
  EXPECT_EQ(ReadUInt64BigEndian(bytes, 1), 0x0102030405060708u);
  EXPECT_EQ(ReadUInt32BigEndian(bytes, 0), 0xFF010203u);
  EXPECT_THROW(ReadUInt32BigEndian(bytes, 6), EIndexOutOfRangeHashException);
  EXPECT_THROW(ReadUInt64BigEndian(bytes, 2), EIndexOutOfRangeHashException);
}

TEST(FillBytes, RangeEmptyAndBounds) {
  Bytes bytes(5, 0x11);
  // The second number is an end index that is not itself filled: 1 and 3 change bytes 1 and 2.
  FillBytes(bytes, 1, 3, 0xEE);
  EXPECT_EQ(bytes, FromHex("11 EE EE 11 11"));
  ZeroBytes(bytes);
  EXPECT_EQ(bytes, Bytes(5, 0));

  Bytes empty;
  // An empty array is accepted whatever the range, although index 3 lies past its end. For a
  // non-empty array, an end past the size or before the start throws.
  FillBytes(empty, 0, 3, 0xEE);
  ZeroBytes(empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_THROW(FillBytes(bytes, 3, 6, 0), EIndexOutOfRangeHashException);
  EXPECT_THROW(FillBytes(bytes, 3, 2, 0), EIndexOutOfRangeHashException);
}

TEST(ConstantTimeEqual, LengthAndContent) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},          {"", "00", false},         {"0102", "0102", true},
      {"0102", "0103", false}, {"0102", "010200", false}, {"8102", "0102", false},
  };
  // Each pair is compared in both orders, so a shorter first argument is tried as well as a longer
  // one. The unequal pairs of equal length differ in a single bit, at the last byte or the first.
  for (const auto& c : cases) {
    EXPECT_EQ(ConstantTimeEqual(FromHex(c.a), FromHex(c.b)), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(ConstantTimeEqual(FromHex(c.b), FromHex(c.a)), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace quillbox::hash
