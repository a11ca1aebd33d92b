// Encrypted text documents: opening, sealing and saving through a recording
// host, against the reference documents and the independent OpenSSL path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "containers/format/document_text.h"
#include "containers/session/session.h"
#include "platform/file_stream.h"
#include "platform/utf.h"
#include "test_support.h"
#include "tests/support/failing_file.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
using namespace quillbox::containers::testing;

namespace {

class Documents : public ::testing::Test {
 protected:
  // A document sealed by the independent path from UTF-16 text.
  std::string TheirDocument(const std::string& name, const std::u16string& text) {
    const std::string path = dir / name;
    WriteFile(path, ref::Seal(host.password, ToBytes(ref::Utf16Le(text)), RandomBytes(128, 5)));
    return path;
  }
  // A saved file's plaintext through the independent path.
  std::string PlaintextOf(const std::string& path) {
    const Bytes plain = ref::Open(host.password, ReadFile(path));
    return std::string(plain.begin(), plain.end());
  }

  TempDir dir;
  RecordingHost host;
  qc::Session session{host};
};

}  // namespace

TEST_F(Documents, ReferenceDocumentsOpenToTheirText) {
  struct Case {
    const char* file;
    const char* password;
    const char* text;
  };
  const Case cases[] = {
      {"hello.sec", "correct horse", "Hello, World!\nSecond line\n"},
      {"unicode.sec", " p\xC3\xA4ssw\xC3\xB6rd ",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x91\x8B \xE2\x80\x93 na\xC3\xAFve caf\xC3\xA9\nzweite Zeile"},
      {"empty.sec", "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    host.password = c.password;
    const auto opened = session.OpenDocument(FixturePath(c.file));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->text, c.text);
    EXPECT_TRUE(opened->clean);
    EXPECT_EQ(session.ContainerBufferSize(), 0u);
  }
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Documents, SavedTextIsUtf16LeWithLfOnly) {
  ASSERT_TRUE(session.SaveDocument(dir / "hi.sec", "Hi\n"));
  EXPECT_EQ(ReadFile(dir / "hi.sec").size(), 134u);
  EXPECT_EQ(PlaintextOf(dir / "hi.sec"), std::string("H\0i\0\n\0", 6));
  EXPECT_EQ(host.log, std::vector<std::string>{"File saved as " + (dir / "hi.sec")});
  EXPECT_EQ(session.ContainerBufferSize(), 134u);  // still holds what was written

  // Windows line breaks become LF on opening and stay LF on the next save.
  const std::string theirs = TheirDocument("crlf.sec", u"one\r\ntwo\rthree\r\n\U0001F511");
  const auto opened = session.OpenDocument(theirs);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->text, "one\ntwo\nthree\n\xF0\x9F\x94\x91");
  ASSERT_TRUE(session.SaveDocument(theirs, opened->text));
  EXPECT_EQ(PlaintextOf(theirs), ref::Utf16Le(u"one\ntwo\nthree\n\U0001F511"));
}

// A text file whose bytes are not all text still reads (what formed no
// character becomes U+FFFD), but not clean: the document saved from it would
// not hold the file's bytes, and the reader says so.
TEST_F(Documents, TextFilesLoadWithTheirByteOrderMarkAndNoPassword) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    bool clean = true;
  };
  const Case cases[] = {
      {"le.txt", "\xFF\xFE" + ref::Utf16Le(u"a\xE4\r\nb"), "a\xC3\xA4\nb"},
      {"be.txt",
       std::string("\xFE\xFF\x00"
                   "a\x00\xE4\x00\r",
                   8),
       "a\xC3\xA4\n"},
      {"bom8.TXT", "\xEF\xBB\xBFx\ry", "x\ny"},
      {"plain.txt", "caf\xC3\xA9\r\n\r\n", "caf\xC3\xA9\n\n"},
      {"broken.txt",
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       false},
  };
  host.password = "  ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / c.name, c.bytes);
    const auto opened = session.OpenDocument(dir / c.name);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->text, c.text);
    EXPECT_EQ(opened->clean, c.clean);
  }
  EXPECT_EQ(host.passwordMissingCalls, 0);
  EXPECT_EQ(host.log, (std::vector<std::string>{"WARNING: broken.txt is not plain text: its bytes "
                                                "are not text (not UTF-8 or UTF-16)"}));
}

TEST_F(Documents, OtherNamesAndEmptyFilesOpenNothing) {
  WriteFile(dir / "empty.sec", "");
  for (const char* name : {"report.pdf.sec", "diary.SEC", "notes", "empty.sec"}) {
    SCOPED_TRACE(name);
    if (std::string(name) != "empty.sec") {
      WriteFile(dir / name, ReadFile(FixturePath("hello.sec")));
    }
    EXPECT_FALSE(session.OpenDocument(dir / name));
  }
  // A blank password stops before anything is read.
  host.password = " \t";
  EXPECT_FALSE(session.OpenDocument(FixturePath("hello.sec")));
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Documents, ShortDocumentsRaiseStreamReadError) {
  for (std::size_t size : {1u, 127u}) {
    WriteFile(dir / "short.sec", Bytes(size, 1));
    try {
      session.OpenDocument(dir / "short.sec");
      ADD_FAILURE() << size;
    } catch (const quillbox::platform::EStreamError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
  }
  EXPECT_THROW(session.OpenDocument(dir / "missing.sec"), quillbox::platform::EFileError);
}

// A document opens a piece at a time: a surrogate pair, a CR LF pair and a
// run of ASCII split by the end of a piece open as they do whole.
TEST_F(Documents, LargeDocumentsOpenWholeAcrossTheirPieces) {
  constexpr std::size_t kPieceUnits = 128 * 1024;  // a piece is 256 KiB of plaintext
  std::u16string text(3 * kPieceUnits + 1000, u'x');
  std::u16string expected = text;
  const auto put = [](std::u16string& into, std::size_t at, std::u16string_view units) {
    std::copy(units.begin(), units.end(), into.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(text, kPieceUnits - 1, u"\U0001F511");
  put(expected, kPieceUnits - 1, u"\U0001F511");
  put(text, 2 * kPieceUnits - 1, u"\r\n");
  put(expected, 2 * kPieceUnits - 1, u"\n");  // and one 'x' fewer at the end
  expected.pop_back();
  put(text, 3 * kPieceUnits - 2, u"\r\xE4\r\r");
  put(expected, 3 * kPieceUnits - 3, u"\n\xE4\n\n");
  const auto opened = session.OpenDocument(TheirDocument("large.sec", text));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->text == quillbox::platform::Utf16ToUtf8(expected));
  EXPECT_TRUE(opened->clean);
  EXPECT_TRUE(host.log.empty());
}

// The buffer steps: a text sealed into the buffer opens from it in the
// buffer's own memory, and the buffer is empty afterwards.
TEST_F(Documents, SealedBufferDecryptsInPlace) {
  const std::string text = "two\nlines \xE2\x82\xAC \xF0\x9F\x94\x91";
  ASSERT_TRUE(session.SealText(text));
  EXPECT_EQ(session.ContainerBufferSize(), 2 * 14u + 128u);  // 14 UTF-16 units, the salt
  const qc::DecodedDocument opened = session.DecryptBuffer();
  EXPECT_EQ(opened.text, text);
  EXPECT_TRUE(opened.clean);
  EXPECT_EQ(session.ContainerBufferSize(), 0u);
  EXPECT_FALSE(session.CipherInitialized());
}

TEST_F(Documents, SaveWritesExactlyTheNameGiven) {
  for (const char* name : {"notes.txt", "report.pdf.sec", "notes", "diary.sec"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(session.SaveDocument(dir / name, "text"));
    EXPECT_EQ(PlaintextOf(dir / name), ref::Utf16Le(u"text"));
  }
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"diary.sec", "notes", "notes.txt", "report.pdf.sec"}));
}

TEST_F(Documents, EmptyTextSavesNothing) {
  EXPECT_FALSE(session.SaveDocument(dir / "notes.sec", ""));
  EXPECT_TRUE(host.log.empty());
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(Documents, FailedSaveLeavesTheOldDocumentWhole) {
  ASSERT_TRUE(session.SaveDocument(dir / "diary.sec", "first version"));
  const Bytes before = ReadFile(dir / "diary.sec");
  ASSERT_EQ(chmod((dir / "diary.sec").c_str(), 0640), 0);

  const std::string longer(100000, 'x');
  quillbox::testing::FailingOpener fullDisk(1000);
  qc::Session failing(host, fullDisk);
  try {
    failing.SaveDocument(dir / "diary.sec", longer);
    ADD_FAILURE() << "the save did not fail";
  } catch (const quillbox::platform::EFileError& e) {
    // The message names the document, not the temporary file.
    EXPECT_EQ(std::string(e.what()),
              "Cannot write file \"" + (dir / "diary.sec") + "\". No space left on device");
  }
  EXPECT_EQ(ReadFile(dir / "diary.sec"), before);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"diary.sec"});

  // A successful save replaces it and keeps its permissions.
  ASSERT_TRUE(session.SaveDocument(dir / "diary.sec", longer));
  EXPECT_EQ(PlaintextOf(dir / "diary.sec").size(), 200000u);
  struct stat st {};
  ASSERT_EQ(stat((dir / "diary.sec").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"diary.sec"});
}

TEST_F(Documents, SaveIntoAReadOnlyFolderNamesTheDocument) {
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  PermissionsEnforced enforced;
  try {
    session.SaveDocument(dir / "diary.sec", "text");
    ADD_FAILURE() << "saved into a read-only folder";
  } catch (const quillbox::platform::EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "diary.sec"), std::string::npos) << e.what();
  }
}

TEST_F(Documents, WrongPasswordIsReportedAsSuspectText) {
  host.password = "wrong password";
  const auto wrong = session.OpenDocument(FixturePath("hello.sec"));
  ASSERT_TRUE(wrong);
  EXPECT_FALSE(wrong->clean);
  EXPECT_EQ(host.log, std::vector<std::string>{
                          "WARNING: hello.sec did not decode as clean text. The password may be "
                          "wrong."});
  host.password = "correct horse";
  const auto right = session.OpenDocument(FixturePath("hello.sec"));
  ASSERT_TRUE(right);
  EXPECT_TRUE(right->clean);
}

// One rule decides both what opens clean and what may be sealed: each case
// holds for the decoder and, where the text can be written at all, for the
// check sealing makes.
TEST(DocumentText, WhatCountsAsCleanText) {
  struct Case {
    std::u16string text;
    bool clean;
  };
  const Case cases[] = {
      {u"", true},
      {u"tab\there\r\nline \U0001F600 \xFEFF \xFFFD", true},
      {u"\x1B[31mred\x1B[0m", true},  // a coloured log
      {u"page one\fpage two", true},
      {u"\xE000", false},  // private use
      {u"\xF8FF", false},
      {u"\U000F0000", false},  // private-use plane
      {u"\xFDD0", false},      // non-character
      {u"\xFFFE", false},
      {u"\xFFFF", false},
      {u"\U0001FFFE", false},
      {std::u16string(1, u'\0'), false},  // controls
      {u"\x07", false},
      {u"\x0B", false},
      {u"\x7F", false},
      {u"\x85", false},
  };
  for (const auto& c : cases) {
    const Bytes bytes = ToBytes(ref::Utf16Le(c.text));
    EXPECT_EQ(qc::DecodeDocumentPlaintext(bytes.data(), bytes.size()).clean, c.clean)
        << ::testing::PrintToString(bytes);
    const std::string utf8 = quillbox::platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(!qc::FirstForeignCharacter(utf8), c.clean) << ::testing::PrintToString(bytes);
  }
  // What only the decoder meets: bytes no text gives.
  for (const std::string& bytes :
       {ref::Utf16Le(u"a") + "b",                                            // odd byte count
        ref::Utf16Le(std::u16string(1, u'\xD800')),                          // unpaired high
        ref::Utf16Le(u"x") + ref::Utf16Le(std::u16string(1, u'\xDC00'))}) {  // unpaired low
    const Bytes b = ToBytes(bytes);
    EXPECT_FALSE(qc::DecodeDocumentPlaintext(b.data(), b.size()).clean)
        << ::testing::PrintToString(b);
  }
  const Bytes broken =
      ToBytes(ref::Utf16Le(std::u16string(u"a\xD800"
                                          u"b")));
  EXPECT_EQ(qc::DecodeDocumentPlaintext(broken.data(), broken.size()).text,
            "a\xEF\xBF\xBD"
            "b");
}

// Most of a document is printable ASCII, which the decoders pass over
// several units at a time: a character beside such a run, at every place
// within and around such a step, decodes and is judged as it is alone, by
// the decoder of a whole plaintext and by the one that takes it in pieces.
TEST(DocumentText, CharactersBesideAsciiRunsDecodeAsAlone) {
  struct Case {
    char16_t unit;
    bool clean;
  };
  const Case cases[] = {
      {u'\x1F', false},   {u' ', true},       {u'~', true},       {u'\x7F', false},
      {u'\x80', false},   {u'\xA0', true},    {u'\xFF', true},    {u'\n', true},
      {u'\x0120', true},  {u'\x0141', true},  {u'\x8041', true},  {u'\xFF20', true},
      {u'\xFFFF', false}, {u'\xD800', false}, {u'\xDC00', false},
  };
  for (const auto& c : cases) {
    for (std::size_t before = 0; before < 34; ++before) {
      const std::u16string text =
          std::u16string(before, u'a') + c.unit + u"bcdefghijklmnopqrstuvwxyz";
      const Bytes bytes = ToBytes(ref::Utf16Le(text));
      const qc::DecodedDocument decoded = qc::DecodeDocumentPlaintext(bytes.data(), bytes.size());
      EXPECT_EQ(decoded.clean, c.clean) << ::testing::PrintToString(bytes);
      EXPECT_EQ(decoded.text, quillbox::platform::Utf16ToUtf8(text))
          << ::testing::PrintToString(bytes);
      qc::DocumentDecoder decoder(bytes.size());
      decoder.Add(bytes.data(), bytes.size());
      const qc::DecodedDocument pieces = decoder.Finish();
      EXPECT_EQ(pieces.clean, c.clean) << ::testing::PrintToString(bytes);
      EXPECT_EQ(pieces.text, decoded.text) << ::testing::PrintToString(bytes);
    }
  }
}

// The decoder that takes the plaintext in pieces gives what decoding the
// whole and then normalising its line breaks gives, for every place the
// pieces can split: within a unit, a surrogate pair, a CR LF pair or a run
// of ASCII, and for bytes no writer produces (a wrong password's noise).
TEST(DocumentText, PiecewiseDecodingMatchesTheWhole) {
  std::vector<std::string> plaintexts = {
      "",
      "a",
      ref::Utf16Le(u"abcdefghijklmnop\r\nqrstuvw\rxyz\r\r\n\n\r"),
      ref::Utf16Le(u"\U0001F511 caf\xE9 \x20AC\U0001F600\r"),
      ref::Utf16Le(u"ab\r") + ref::Utf16Le(std::u16string(1, u'\xD800')) + ref::Utf16Le(u"\n"),
      ref::Utf16Le(std::u16string(1, u'\xDC00')) + ref::Utf16Le(u"abcdefgh") +
          ref::Utf16Le(std::u16string(1, u'\xDBFF')),
      ref::Utf16Le(u"odd count\r") + "\r",
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const Bytes noise = RandomBytes(61, seed);
    plaintexts.emplace_back(noise.begin(), noise.end());
  }
  for (const std::string& plaintext : plaintexts) {
    const Bytes bytes = ToBytes(plaintext);
    const qc::DecodedDocument whole = qc::DecodeDocumentPlaintext(bytes.data(), bytes.size());
    const std::string expected = qc::NormaliseLineBreaks(whole.text);
    const auto decode = [&](const std::vector<std::size_t>& ends) {
      qc::DocumentDecoder decoder(bytes.size());
      std::size_t from = 0;
      for (const std::size_t end : ends) {
        decoder.Add(bytes.data() + from, end - from);
        from = end;
      }
      return decoder.Finish();
    };
    std::vector<std::size_t> eachByte;
    for (std::size_t end = 1; end <= bytes.size(); ++end) eachByte.push_back(end);
    std::vector<std::vector<std::size_t>> splits = {eachByte};
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      splits.push_back({split, bytes.size()});
    }
    for (const auto& ends : splits) {
      const qc::DecodedDocument pieces = decode(ends);
      EXPECT_EQ(pieces.text, expected)
          << ::testing::PrintToString(bytes) << " split at " << ::testing::PrintToString(ends);
      EXPECT_EQ(pieces.clean, whole.clean)
          << ::testing::PrintToString(bytes) << " split at " << ::testing::PrintToString(ends);
    }
  }
}

TEST(DocumentText, LineBreaksBecomeLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"no breaks", "no breaks"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"old\rmac\r", "old\nmac\n"},
      {"\r\r\n\n\r", "\n\n\n\n"},
      {"unix\nstays\n", "unix\nstays\n"},
  };
  for (const auto& [text, normal] : cases) {
    EXPECT_EQ(qc::NormaliseLineBreaks(text), normal) << ::testing::PrintToString(text);
    EXPECT_EQ(qc::NormaliseLineBreaks(std::string(text)), normal) << ::testing::PrintToString(text);
  }
}

// Sealing names what it refuses and where, so that it can be found and
// taken out.
TEST(DocumentText, ForeignCharactersAreNamedWithTheirLine) {
  struct Case {
    std::string text;
    std::string description;
  };
  const Case cases[] = {
      {std::string("one\ntwo\n\0", 9), "U+0000 (a control character) on line 3"},
      {"icon \xEE\x80\x80", "U+E000 (a private-use character) on line 1"},
      {"a\nb\xEF\xBF\xBE", "U+FFFE (a non-character) on line 2"},
      {"\xF3\xB0\x80\x80", "U+F0000 (a private-use character) on line 1"},
  };
  for (const auto& c : cases) {
    const auto foreign = qc::FirstForeignCharacter(c.text);
    ASSERT_TRUE(foreign) << c.description;
    EXPECT_EQ(qc::Describe(*foreign), c.description);
  }
}

// What the rule lets through must still let a wrong password show: the
// plaintext a wrong password gives is noise, and a document of 100
// characters' worth of noise should never pass for text (with private-use
// characters allowed, about one in thirty would).
TEST(DocumentText, NoiseOfAHundredUnitsNeverPassesForText) {
  int passed = 0;
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    const Bytes noise = RandomBytes(200, seed);
    passed += qc::DecodeDocumentPlaintext(noise.data(), noise.size()).clean;
  }
  EXPECT_EQ(passed, 0);
}
