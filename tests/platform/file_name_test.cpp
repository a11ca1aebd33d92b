/*
 * Checks how paths are split, joined and lowercased as plain text. One table drives the splitting
 * functions, so each path is tested against all of its parts together; joining and lowercasing
 * have their own short tests.
 */
#include <gtest/gtest.h>

#include "platform/file_name.h"

namespace qp = quillbox::platform;

namespace {

// In each row folder + name gives back the path, and bare + extension gives back the name; new
// rows should keep both sums.
struct NameCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* extension;
  const char* bare;
};

// The last "." starts the extension unless it is the name's first character;
// only "/" ends a folder part: a "\" is part of the name.
const NameCase kNameCases[] = {
    {"/home/u/report.pdf", "/home/u/", "report.pdf", ".pdf", "report"},
    {"archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar"},
    {"/home/u/.profile", "/home/u/", ".profile", "", ".profile"},
    {"/home/u/.profile.bak", "/home/u/", ".profile.bak", ".bak", ".profile"},
    {"file.", "", "file.", ".", "file"},
    {"notes", "", "notes", "", "notes"},
    {"dir.d/notes", "dir.d/", "notes", "", "notes"},
    {"/x/back\\slash.txt", "/x/", "back\\slash.txt", ".txt", "back\\slash"},
    {"mixed\\sub/x.y\\z", "mixed\\sub/", "x.y\\z", ".y\\z", "x"},
    {"/x/..\\..\\x.cqs.sec", "/x/", "..\\..\\x.cqs.sec", ".sec", "..\\..\\x.cqs"},
    {"/home/u/", "/home/u/", "", "", ""},
    {"", "", "", "", ""},
    {"/x/.sec", "/x/", ".sec", "", ".sec"},
    {"/x/report.pdf.sec", "/x/", "report.pdf.sec", ".sec", "report.pdf"},
    {"/x/d\xC3\xA9j\xC3\xA0.TXT", "/x/", "d\xC3\xA9j\xC3\xA0.TXT", ".TXT", "d\xC3\xA9j\xC3\xA0"},
};

}  // namespace

TEST(FileName, PartsOfPaths) {
  for (const auto& c : kNameCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(qp::FolderPart(c.path), c.folder);
    EXPECT_EQ(qp::FileNameOf(c.path), c.name);
    EXPECT_EQ(qp::ExtensionOf(c.path), c.extension);
    EXPECT_EQ(qp::BareNameOf(c.path), c.bare);
    EXPECT_EQ(qp::WithoutExtension(c.path), std::string(c.folder) + c.bare);
  }
}

TEST(FileName, JoinFolderAddsOneSlashOnlyWhereNeeded) {
  // An empty folder gets no slash, since "/a" would name an entry in the root instead of a
  // relative one.
  EXPECT_EQ(qp::JoinFolder("", "a"), "a");
  EXPECT_EQ(qp::JoinFolder("/tmp/", "a"), "/tmp/a");
  EXPECT_EQ(qp::JoinFolder("/tmp", "a"), "/tmp/a");
  EXPECT_EQ(qp::JoinFolder("C:\\x\\", "a"), "C:\\x\\/a");
}

TEST(FileName, LowerAsciiLeavesOtherBytesAlone) {
  EXPECT_EQ(qp::LowerAscii("Notes.TXT"), "notes.txt");
  // "@" and "[" are the neighbours of A to Z in ASCII, "`" and "{" those of a to z, so a range
  // that is off by one shows here.
  EXPECT_EQ(qp::LowerAscii("\xC3\x84@[`{Z"), "\xC3\x84@[`{z");
}
