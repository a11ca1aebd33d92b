// seal and open end to end: what seal accepts opens clean, the names it
// proposes are names open takes, standard output failures are failures, and
// no named path that is not a regular file is read, waited on or replaced.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <map>

#include "cli_fixture.h"
#include "platform/file_system.h"

using namespace quillbox::cli::testing;

namespace {

// Text seal takes must come back through open byte for byte (after the line
// breaks are made LF) and clean; text it cannot give back clean is refused
// with the character and its line, and nothing is written.
TEST_F(Cli, WhatSealAcceptsOpensClean) {
  struct Case {
    std::string text;
    std::string refusal;  // empty: sealed and opened clean
  };
  const Case cases[] = {
      {"\x1B[1;31merror\x1B[0m: disk full\n", ""},  // a coloured log
      {"page one\n\fpage two\n", ""},
      {"caf\xC3\xA9 \xF0\x9F\x94\x91 \xEF\xBB\xBF\n", ""},
      {std::string("one\ntwo\0three\n", 14), "U+0000 (a control character) on line 2"},
      {"odd \xEF\xBF\xBE\n", "U+FFFE (a non-character) on line 1"},
      {"\n\nicon \xEE\x80\x80\n", "U+E000 (a private-use character) on line 3"},
      {"bell \x07", "U+0007 (a control character) on line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(dir / "t.txt", c.text);
    unlink((dir / "t.sec").c_str());
    Result r = WithPassword({"--yes", "seal", "t.txt"});
    if (!c.refusal.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "quillbox-cli: t.txt holds " + c.refusal +
                           ", which a document cannot hold: opening it would take the text for "
                           "a wrong password's noise; nothing was sealed\n");
      EXPECT_FALSE(quillbox::platform::EntryExists(dir / "t.sec"));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    r = WithPassword({"open", "t.sec"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.text);
  }
  // From standard input the same, and an empty text is no document.
  Result r = WithPassword({"seal", "-o", "in.sec"}, std::string("a\0b", 3));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("standard input holds U+0000"), std::string::npos) << r.err;
  r = WithPassword({"seal", "-o", "in.sec"}, "\xEF\xBB\xBF");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillbox-cli: standard input holds no text; nothing was sealed\n");
  EXPECT_FALSE(quillbox::platform::EntryExists(dir / "in.sec"));
}

// The name seal proposes is one open takes as a document; a name given with
// -o that open would not take is refused with one it would.
TEST_F(Cli, SealProposesNamesThatOpenTakes) {
  const std::pair<std::string, std::string> proposals[] = {
      {"report.v2.txt", "report-v2.sec"}, {"notes.txt", "notes.sec"},
      {".hidden.txt", ".hidden.sec"},     {"a.b.c.md", "a-b-c.sec"},
      {"README", "README.sec"},
  };
  for (const auto& [text, document] : proposals) {
    SCOPED_TRACE(text);
    WriteFile(dir / text, "text of " + text);
    Result r = WithPassword({"seal", text});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Log(), Lines{"File saved as " + document});
    r = WithPassword({"open", document});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "text of " + text);
  }
  for (const std::string out : {"report.v2.sec", "NOTES.SEC", "notes.txt.sec"}) {
    const Result r = WithPassword({"seal", "-o", out, "notes.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(out + " is not a name open takes as a document"), std::string::npos)
        << r.err;
    EXPECT_FALSE(quillbox::platform::EntryExists(dir / out));
  }
}

// Whatever goes wrong writing the text to standard output, the last write
// or the close included, is an error: the reader did not get the text.
TEST_F(Cli, OpenFailsWhenStandardOutputFails) {
  WriteFile(dir / "small.txt", "a short text\n");
  WriteFile(dir / "large.txt", TextBytes(300000));
  ASSERT_EQ(WithPassword({"seal", "small.txt"}).status, 0);
  ASSERT_EQ(WithPassword({"seal", "large.txt"}).status, 0);
  struct Case {
    std::string to, document, reason;
  };
  const Case cases[] = {
      {"/dev/full", "small.sec", "No space left on device"},
      {"/dev/full", "large.sec", "No space left on device"},
      {kClosed, "small.sec", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to + " " + c.document);
    stdoutTo = c.to;
    const Result r = WithPassword({"open", c.document});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quillbox-cli: Cannot write the text to standard output. " + c.reason +
                         "; what was written is incomplete\n");
  }
}

// A named pipe, a device or a link is never read as a document or a text
// file (the program would wait for a writer for ever), nor replaced by an
// output; each is refused at once.
TEST_F(Cli, NothingButRegularFilesIsReadOrReplaced) {
  watchdogSeconds = 30;
  ASSERT_EQ(mkfifo((dir / "d.sec").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "t.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "{0A1B2C3D}").c_str(), 0600), 0);
  ASSERT_EQ(symlink("d.sec", (dir / "link.sec").c_str()), 0);
  const std::string pipe = ", not a regular file; nothing was read\n";
  struct Case {
    Lines args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"open", "d.sec"}, 1, "quillbox-cli: d.sec is a named pipe" + pipe},
      {{"open", "link.sec"}, 1, "quillbox-cli: link.sec is a named pipe" + pipe},
      {{"open", "t.txt"}, 1, "quillbox-cli: t.txt is a named pipe" + pipe},
      {{"seal", "t.txt"},
       1,
       "quillbox-cli: t.txt is a named pipe, not a regular file; nothing was read (seal a "
       "pipe's text from standard input: seal -o OUT - < PIPE)\n"},
      {{"--hide-names", "decrypt", "{0A1B2C3D}"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Result r = WithPassword(c.args);
    EXPECT_EQ(r.status, c.status);
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  EXPECT_EQ(dir.Names(), (Lines{"d.sec", "link.sec", "pw", "t.txt", "{0A1B2C3D}"}));

  // Outputs: a link to a file, a named pipe and a device node stay as they are.
  WriteFile(dir / "notes.txt", "notes");
  ASSERT_EQ(WithPassword({"seal", "notes.txt"}).status, 0);
  WriteFile(dir / "kept.txt", "kept");
  ASSERT_EQ(symlink("kept.txt", (dir / "out.sec").c_str()), 0);
  Lines outputs = {"out.sec", "d.sec"};
  if (mknod((dir / "node.sec").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    outputs.push_back("node.sec");
  }
  for (const auto& out : outputs) {
    SCOPED_TRACE(out);
    struct stat before {};
    ASSERT_EQ(lstat((dir / out).c_str(), &before), 0);
    for (const Lines& args : {Lines{"--yes", "open", "-o", out, "notes.sec"},
                              Lines{"--yes", "seal", "-o", out, "notes.txt"}}) {
      const Result r = WithPassword(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("not a regular file; it is never replaced"), std::string::npos) << r.err;
    }
    struct stat after {};
    ASSERT_EQ(lstat((dir / out).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  EXPECT_EQ(ReadFile(dir / "kept.txt"), ToBytes("kept"));
}

// Plain text never takes the place of an encrypted file, --yes or not: not
// with the operands swapped (the diary would be replaced by the export), not
// under a hidden name, and not under a name that hides what the bytes are.
TEST_F(Cli, OpenNeverReplacesAnEncryptedFileWithText) {
  std::string diary;
  for (int line = 1; line <= 40; ++line) diary += "day " + std::to_string(line) + ": all quiet\n";
  WriteFile(dir / "diary.txt", diary);
  ASSERT_EQ(WithPassword({"seal", "-o", "diary.sec", "diary.txt"}).status, 0);
  const Bytes container = ReadFile(dir / "diary.sec");
  WriteFile(dir / "export.txt", "the export");
  WriteFile(dir / "{0A1B2C3D-0000-4000-8000-00000000000A}", container);
  WriteFile(dir / "backup.bin", container);
  WriteFile(dir / "Diary.SEC", container);
  const std::string never =
      "; open never replaces an encrypted file with plain text, even with "
      "--yes: write the text to another file\n";
  const std::pair<Lines, std::string> cases[] = {
      {{"open", "-o", "diary.sec", "export.txt"}, "diary.sec has the name of an encrypted file"},
      {{"open", "-o", "Diary.SEC", "diary.sec"}, "Diary.SEC has the name of an encrypted file"},
      {{"open", "-o", "{0A1B2C3D-0000-4000-8000-00000000000A}", "export.txt"},
       "{0A1B2C3D-0000-4000-8000-00000000000A} has the name of an encrypted file"},
      {{"open", "-o", "backup.bin", "diary.sec"},
       "backup.bin looks like an encrypted file (its bytes are random throughout, or it cannot "
       "be read)"},
  };
  std::map<std::string, Bytes> before;
  for (const auto& name : dir.Names()) before[name] = ReadFile(dir / name);
  for (const auto& [args, why] : cases) {
    SCOPED_TRACE(args[2]);
    for (const bool yes : {true, false}) {
      Lines withYes = args;
      if (yes) withYes.insert(withYes.begin(), "--yes");
      const Result r = WithPassword(withYes);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "quillbox-cli: " + why + never);
    }
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(ReadFile(dir / name) == bytes) << name;
  EXPECT_EQ(dir.Names().size(), before.size());
  // Text over a plain file is still written as asked.
  const Result r = WithPassword({"--yes", "open", "-o", "export.txt", "diary.sec"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "export.txt"), ToBytes(diary));
}

// Below 160 characters a wrong password gives clean-looking text too often
// (a 9-character document about one time in four) for clean text to show
// the password right: such a text is saved beside an existing file, never
// over it. From 160 characters on it replaces the file when told to.
TEST_F(Cli, AShortDocumentsTextNeverReplacesAFile) {
  WriteFile(dir / "other", "another password\n");
  for (const std::size_t length : {9, 159, 160}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    text.replace(0, 5, "note ");
    WriteFile(dir / "note.txt", text);
    ASSERT_EQ(WithPassword({"--yes", "seal", "note.txt"}).status, 0);
    WriteFile(dir / "mine.txt", "my own file");
    const Result r = WithPassword({"--yes", "open", "-o", "mine.txt", "note.sec"});
    if (length >= 160) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(dir / "mine.txt"), ToBytes(text));
      continue;
    }
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find("quillbox-cli: ")),
              "quillbox-cli: note.sec is too short for its text to prove the password right (a "
              "wrong password gives clean-looking text below 160 characters with a chance above "
              "1 in 2^32), so it did not replace mine.txt, which was left as it is; the text was "
              "saved as mine-001.txt beside it\n");
    EXPECT_EQ(ReadFile(dir / "mine.txt"), ToBytes("my own file"));
    EXPECT_EQ(ReadFile(dir / "mine-001.txt"), ToBytes(text));
    unlink((dir / "mine-001.txt").c_str());
  }
  // The case as it was found: a 9-character document under 40 wrong
  // passwords. Whatever each gives, the file keeps its own text.
  WriteFile(dir / "note.txt", "note nine");
  ASSERT_EQ(WithPassword({"--yes", "seal", "note.txt"}).status, 0);
  WriteFile(dir / "mine.txt", "my own file");
  int cleanLooking = 0;
  for (int k = 0; k < 40; ++k) {
    WriteFile(dir / "other", "wrong password " + std::to_string(k) + "\n");
    const Result r =
        Run({"--password-file", "other", "--yes", "open", "-o", "mine.txt", "note.sec"});
    EXPECT_TRUE(r.status == 1 || r.status == 3) << r.status << r.err;
    cleanLooking += r.status == 3;
    EXPECT_EQ(ReadFile(dir / "mine.txt"), ToBytes("my own file"));
  }
  EXPECT_GT(cleanLooking, 0);  // the noise does pass the text check
}

}  // namespace
