/*
 * Pins down the file naming rules with tables of cases: which kind a name stands for, how a plain
 * name becomes an encrypted one and back, which plain names are refused, and how a taken name
 * gives way to a free one. Names built for saving or encrypting are passed back to the classifier,
 * which has to agree with the builder. The last two tests fill a temporary folder, because there
 * the answer depends on which files exist; the others work on path strings alone.
 */
#include <regex>

#include <gtest/gtest.h>

#include "containers/format/file_kind.h"
#include "containers/format/file_names.h"
#include "test_support.h"

namespace qc = quillbox::containers;
using quillbox::containers::testing::TempDir;
using quillbox::containers::testing::WriteFile;

// The suffix .sec counts only in lower case, while .txt matches in upper case too. What stands
// before .sec decides the kind: a further extension, even the empty one in file..sec, makes a
// FileContainer, and none makes a Document. A leading dot or a dot in a folder's name does not
// start an extension.
TEST(FileNames, TextAndDocumentNames) {
  using Kind = qc::FileKind;
  struct Case {
    const char* path;
    bool text, document;
    Kind kind;
  };
  const Case cases[] = {
      {"notes.txt", true, false, Kind::Text},
      {"/x/notes.TXT", true, false, Kind::Text},
      {"notes", false, false, Kind::Plain},
      {"/x/diary.sec", false, true, Kind::Document},
      {"/x/diary.SEC", false, false, Kind::OtherCaseContainer},
      {"/x/report.pdf.sec", false, false, Kind::FileContainer},
      {"/x/notes.noext.sec", false, false, Kind::FileContainer},
      {"/x/file..sec", false, false, Kind::FileContainer},
      {"/x/.sec", false, false, Kind::Plain},
      {"/x/.hidden.sec", false, true, Kind::Document},
      {"/a.b/diary.sec", false, true, Kind::Document},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(qc::IsTextFileName(c.path), c.text);
    EXPECT_EQ(qc::IsDocumentName(c.path), c.document);
    EXPECT_EQ(qc::KindOfName(c.path), c.kind);
  }
}

// Dots inside the stem become dashes, since a second extension would make the result a
// FileContainer: report.pdf.sec loses .sec, report.pdf turns into report-pdf, and .sec goes back
// on.
TEST(FileNames, DocumentNameForSaving) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/notes.txt", "/home/u/notes.sec"},
      {"/home/u/report.pdf.sec", "/home/u/report-pdf.sec"},
      {"/home/u/report.v2.txt", "/home/u/report-v2.sec"},
      {"/home/u.d/a.b.c.txt", "/home/u.d/a-b-c.sec"},
      {"/tmp/notes", "/tmp/notes.sec"},
      {"/x/diary.sec", "/x/diary.sec"},
      {"/x/diary.SEC", "/x/diary.sec"},
      {"Untitled", "Untitled.sec"},
      {"/x/.hidden", "/x/.hidden.sec"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(qc::DocumentNameFor(path), expected) << path;
    EXPECT_TRUE(qc::IsDocumentName(qc::DocumentNameFor(path))) << path;
  }
}

// The extension's ASCII letters move 13 places, so pdf becomes cqs, while digits and other bytes
// stay. The noext mark is matched by case: NOEXT, from a.ABRKG, still reads back as an extension.
TEST(FileNames, ContainerAndPlainPathsAreInverse) {
  struct Case {
    const char* plain;
    const char* container;
  };
  const Case cases[] = {
      {"/x/report.pdf", "/x/report.cqs.sec"},
      {"archive.tar.gz", "archive.tar.tm.sec"},
      {"data.7z", "data.7m.sec"},
      {"/x/notes", "/x/notes.noext.sec"},
      {"/x/.profile", "/x/.profile.noext.sec"},
      {"file.", "file..sec"},
      {"photo.JPG", "photo.WCT.sec"},
      {"{A1B2}", "{A1B2}.noext.sec"},
      {"caf\xC3\xA9.\xC3\xA9t\xC3\xA9", "caf\xC3\xA9.\xC3\xA9g\xC3\xA9.sec"},
      // ".abrkg" would turn into the no-extension mark; the whole name is kept instead.
      {"/x/a.abrkg", "/x/a.abrkg.noext.sec"},
      {"x.y.abrkg", "x.y.abrkg.noext.sec"},
      {"a.ABRKG", "a.NOEXT.sec"},
      {".abrkg", ".abrkg.noext.sec"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qc::ContainerPathFor(c.plain), c.container);
    EXPECT_EQ(qc::PlainPathFor(c.container), c.plain);
    EXPECT_EQ(qc::KindOfName(c.container), qc::FileKind::FileContainer);
  }
  EXPECT_EQ(qc::Rot13("AZaz09-N\xC3\xA4"), "NMnm09-A\xC3\xA4");
  // What the Windows edition writes for a.abrkg stays readable, as the name it carries.
  EXPECT_EQ(qc::PlainPathFor("/x/a.noext.sec"), "/x/a");
}

// A leading dash is refused only when madeUp is set, so -x.txt passes. MakeUniquePath can produce
// such a name: a taken .profile becomes -001.profile.
TEST(FileNames, PlainNamesThatCannotBeWritten) {
  struct Case {
    const char* name;
    bool madeUp;
    bool refused;
  };
  const Case cases[] = {
      {".", false, true},
      {"..", false, true},
      {"", false, true},
      {"-001..", true, true},
      {"-001.profile", true, true},
      {"-x.txt", false, false},
      {"report-001.pdf", true, false},
      {"...", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!qc::RefusedPlainName(c.name, c.madeUp).empty(), c.refused);
  }
}

TEST(FileNames, AlreadyEncryptedAndHiddenNames) {
  struct Case {
    const char* path;
    bool plainOption, hiddenOption, hidden;
  };
  const Case cases[] = {
      {"/x/REPORT.SEC", true, true, false}, {"/x/a.Sec", true, true, false},
      {"/x/{A1B2}", false, true, true},     {"/x/{}", false, true, true},
      {"/x/{A1B2", false, false, false},    {"/x/report.pdf", false, false, false},
      {"/x/{a}.txt", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const qc::FileKind kind = qc::KindOfName(c.path);
    // The flag matters only for braced names; .SEC in another case says encrypted either way.
    EXPECT_EQ(qc::NameSaysEncrypted(kind, false), c.plainOption);
    EXPECT_EQ(qc::NameSaysEncrypted(kind, true), c.hiddenOption);
    EXPECT_EQ(kind == qc::FileKind::HiddenNameContainer, c.hidden);
  }
}

// A stem ending in three digits counts up in place, but 000 does not count as a number, so a000
// gets -001 appended. The number goes before the first extension, as in archive-001.tar.gz.
TEST(FileNames, MakeUniquePathFindsTheNextFreeName) {
  struct Case {
    std::vector<const char*> taken;
    const char* wanted;
    const char* expected;  // nullptr: unchanged
  };
  const Case cases[] = {
      {{}, "report.pdf", nullptr},
      {{"report.pdf"}, "report.pdf", "report-001.pdf"},
      {{"r.pdf", "r-001.pdf", "r-002.pdf"}, "r.pdf", "r-003.pdf"},
      {{"scan007.jpg"}, "scan007.jpg", "scan008.jpg"},
      {{"archive.tar.gz"}, "archive.tar.gz", "archive-001.tar.gz"},
      {{"a000.txt"}, "a000.txt", "a000-001.txt"},
      {{"noext"}, "noext", "noext-001"},
      {{".profile"}, ".profile", "-001.profile"},
  };
  for (const auto& c : cases) {
    TempDir folder;
    for (const char* name : c.taken) WriteFile(folder / name, "x");
    std::string path = folder / c.wanted;
    EXPECT_EQ(qc::MakeUniquePath(path), c.expected != nullptr);
    EXPECT_EQ(path, folder / (c.expected ? c.expected : c.wanted));
  }
}

TEST(FileNames, MakeUniquePathFallsBackToTheTickCounter) {
  TempDir dir;
  // A stem ending in 999 goes straight to the tick form.
  WriteFile(dir / "scan999.jpg", "x");
  std::string path = dir / "scan999.jpg";
  EXPECT_TRUE(qc::MakeUniquePath(path));
  // The counter's value varies, so only the form is checked: digits straight after the stem,
  // without a dash.
  EXPECT_TRUE(std::regex_match(path.substr(dir.Path().size()), std::regex("/scan999[0-9]+\\.jpg")))
      << path;

  // So does a name whose variants -001 to -999 are all taken.
  WriteFile(dir / "full.bin", "x");
  for (int i = 1; i <= 999; ++i) {
    char name[32];
    snprintf(name, sizeof name, "full-%03d.bin", i);
    WriteFile(dir / name, "x");
  }
  std::string full = dir / "full.bin";
  EXPECT_TRUE(qc::MakeUniquePath(full));
  EXPECT_TRUE(std::regex_match(full.substr(dir.Path().size()), std::regex("/full[0-9]+\\.bin")))
      << full;
}
