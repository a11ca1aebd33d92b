/*
 * Checks the conversion between UTF-8 and UTF-16 and the escaping of text for log lines.
 * Well-formed text must survive the trip to UTF-16 and back, while broken input must give an exact
 * number of U+FFFD. Escaping is held against a table of exact results first, then against random
 * texts that a local decoder turns back into their input. That decoder itself uses Utf16ToUtf8, so
 * the escaping tests also depend on the conversion.
 */
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "platform/escaped_text.h"
#include "platform/utf.h"

namespace qp = quillbox::platform;

TEST(Utf, RoundTripsEveryPlane) {
  // The last text holds a genuine U+FFFD, which must count as valid although broken input turns
  // into it too. Literals are split where a hex escape would swallow the next letter: "\x9F"
  // followed by "e" would read as one number.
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
  // A round trip could hide an error made alike in both directions, so exact units are compared.
  // U+1F44B less 0x10000 is 0xF44B: the upper ten bits, 0x3D, go onto 0xD800, the lower ten, 0x4B,
  // onto 0xDC00.
  EXPECT_EQ(qp::Utf8ToUtf16("\xF0\x9F\x91\x8B"), std::u16string(u"\xD83D\xDC4B"));
  EXPECT_EQ(qp::Utf8ToUtf16("\xE2\x82\xAC"), std::u16string(u"\x20AC"));
}

TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  // F1 80 80 could begin a valid character, so the three bytes give one replacement. E0 80 could
  // not, so each of its bytes gets its own.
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
  // Low before high is no pair, so each unit is replaced separately.
  EXPECT_EQ(qp::Utf16ToUtf8(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(qp::Utf16ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}

// Log lines show what a name holds without letting it break, reorder or
// command the line.
TEST(Escaped, ControlsAndBrokenBytesAreShownAndTheRestIsLeft) {
  // A backslash before a newline is doubled because the newline's own escape starts with one; at
  // the end of the text it stays single.
  const std::pair<std::string, std::string> cases[] = {
      {"report 2024.pdf", "report 2024.pdf"},
      {"Gr\xC3\xBC\xC3\x9F\xF0\x9F\x91\x8B.txt", "Gr\xC3\xBC\xC3\x9F\xF0\x9F\x91\x8B.txt"},
      {"x\n00:00:00 - 0 encrypted, 0 skipped, 0 kept unverified, 99 failed",
       "x\\n00:00:00 - 0 encrypted, 0 skipped, 0 kept unverified, 99 failed"},
      {"a\tb\rc", "a\\tb\\rc"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
      // C1 controls, line and paragraph separators, bidi overrides and isolates.
      {"\xC2\x85\xC2\x9B", "\\u0085\\u009b"},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
      {"evil\xE2\x80\xAEtxt.exe", "evil\\u202etxt.exe"},
      {"\xE2\x81\xA6\xE2\x80\x8F", "\\u2066\\u200f"},
      // Bytes that are no UTF-8: stray, cut short, overlong, a surrogate.
      {"\xFF", "\\xff"},
      {"a\xC3", "a\\xc3"},
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      // A backslash is doubled only where it would read as an escape.
      {"a\\b", "a\\b"},
      {"a\\", "a\\"},
      {"C:\\new", "C:\\\\new"},
      {"\\x41 \\u0041 \\t \\r", "\\\\x41 \\\\u0041 \\\\t \\\\r"},
      {"a\\\\b", "a\\\\\\b"},
      {"a\\\n", "a\\\\\\n"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(qp::Escaped(text), shown) << shown;
}

namespace {

unsigned HexValue(const std::string& digits) {
  return static_cast<unsigned>(std::stoul(digits, nullptr, 16));
}

// Undoes Escaped, as a person reading the line would.
std::string Unescaped(const std::string& shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Zero means nothing follows; a real zero byte arrives here as \x00, never raw.
    const char next = i + 1 < shown.size() ? shown[i + 1] : 0;
    if (shown[i] != '\\' || next == 0) {
      text += shown[i];
    } else if (next == '\\' || next == 'n' || next == 't' || next == 'r') {
      // Both characters are consumed together, so \\n gives a backslash and then the plain letter
      // n.
      text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
      ++i;
    } else if (next == 'x') {
      text += static_cast<char>(HexValue(shown.substr(i + 2, 2)));
      i += 3;
    } else if (next == 'u') {
      text += qp::Utf16ToUtf8(
          std::u16string(1, static_cast<char16_t>(HexValue(shown.substr(i + 2, 4)))));
      i += 5;
    } else {
      text += shown[i];
    }
  }
  return text;
}

}  // namespace

// Whatever a name holds, its line is one line of printable UTF-8 that says
// exactly which bytes the name has.
TEST(Escaped, EveryTextIsOnePrintableLineThatReadsBackExactly) {
  // Joined at random, the pieces form look-alikes of escapes, such as a backslash, x, 4, 1, and
  // leave sequences cut short.
  const std::string pieces[] = {"\\",
                                "n",
                                "t",
                                "x",
                                "u",
                                "4",
                                "1",
                                "\n",
                                "\x1b",
                                "\x7f",
                                "\xC2\x85",
                                "\xC3\xA9",
                                "\xE2\x80\xAE",
                                "\xFF",
                                "\xC3",
                                "\xE2\x80",
                                "a",
                                " "};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 generator(25);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const auto count = generator() % 8;
    for (unsigned k = 0; k < count; ++k) text += pieces[generator() % std::size(pieces)];
    const std::string shown = qp::Escaped(text);
    ASSERT_TRUE(qp::IsValidUtf8(shown)) << shown;
    for (const char c : shown) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
      // controls.
      ASSERT_FALSE(static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F) << shown;
    }
    ASSERT_EQ(Unescaped(shown), text) << shown;
  }
}
