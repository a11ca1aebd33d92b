#include <gtest/gtest.h>

#include "platform/utf.h"

namespace qp = quillbox::platform;

TEST(Utf, RoundTripsEveryPlane) {
  const std::string texts[] = {
      "",
      "plain ASCII\n",
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x91\x8B \xE2\x80\x93 na\xC3\xAFve",
      "\xEF\xBF\xBD \xEF\xBF\xBF \xF4\x8F\xBF\xBF \x7F",
  };
  for (const auto& text : texts) {
    EXPECT_TRUE(qp::IsValidUtf8(text));
    EXPECT_EQ(qp::Utf16ToUtf8(qp::Utf8ToUtf16(text)), text);
  }
  EXPECT_EQ(qp::Utf8ToUtf16("\xF0\x9F\x91\x8B"), std::u16string(u"\xD83D\xDC4B"));
  EXPECT_EQ(qp::Utf8ToUtf16("\xE2\x82\xAC"), std::u16string(u"\x20AC"));
}

TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      // Unicode 15.0, section 3.9, Table 3-8.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\xFFFD\xFFFD\xFFFD"
       u"b\xFFFD"
       u"c\xFFFD\xFFFD"
       u"d"},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},                      // overlong "/"
      {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},            // overlong, three bytes
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
      {"\xF0\x9F\x91", u"\xFFFD"},                        // truncated at the end
      {"\xFF"
       "a",
       u"\xFFFD"
       u"a"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(qp::IsValidUtf8(c.input));
    EXPECT_EQ(qp::Utf8ToUtf16(c.input), c.expected);
  }
}

TEST(Utf, UnpairedSurrogatesBecomeReplacements) {
  EXPECT_EQ(qp::Utf16ToUtf8(u"a\xD800"
                            u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(qp::Utf16ToUtf8(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(qp::Utf16ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}
