// quillbox-cli end to end: the real binary in a fresh session without a
// terminal, with its files, streams and exit status checked.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "platform/file_system.h"

namespace ref = quillbox::containers::testing::reference;
namespace fs = std::filesystem;
using namespace quillbox::cli::testing;

// Encrypts two files and decrypts them again in one folder. Each step replaces its input, so the
// folder listings show that the originals go after encryption and the containers go after
// decryption. The password comes from the file pw, which stays in the listing throughout.
TEST_F(Cli, EncryptAndDecryptRoundTrip) {
  WriteFile(dir / "report.pdf", TextBytes(30000));
  WriteFile(dir / "notes", "notes long enough to count as text: " + std::string(100, '.'));
  Result r = WithPassword({"encrypt", "report.pdf", "notes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The old extension is kept in the container's name with its letters moved 13 places, so pdf
  // becomes cqs, and txt and bin become gkg and ova in later tests. A name without an extension
  // gets noext in its place.
  EXPECT_EQ(r.Log(),
            (Lines{"Encrypting report.cqs.sec [report.pdf]", "Encrypting notes.noext.sec [notes]",
                   "2 encrypted, 0 skipped, 0 kept unverified, 0 failed"}));
  EXPECT_EQ(dir.Names(), (Lines{"notes.noext.sec", "pw", "report.cqs.sec"}));
  // The reference implementation opens the container, so a mistake made alike in the program's
  // encryption and decryption would still show here.
  EXPECT_EQ(ref::Open("correct horse", ReadFile(dir / "report.cqs.sec")), TextBytes(30000));

  r = WithPassword({"decrypt", "report.cqs.sec", "notes.noext.sec"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Log(), (Lines{"Decrypting report.pdf", "Finished Decrypting report.pdf",
                            "Decrypting notes", "Finished Decrypting notes",
                            "2 decrypted, 0 skipped, 0 kept unverified, 0 failed"}));
  EXPECT_EQ(ReadFile(dir / "notes"),
            ToBytes("notes long enough to count as text: " + std::string(100, '.')));
  EXPECT_EQ(dir.Names(), (Lines{"notes", "pw", "report.pdf"}));
}

TEST_F(Cli, AWrongPasswordNeverCostsAContainer) {
  // Too short to verify, under the right password and a wrong one alike:
  // both files stay, and the status says so.
  WriteFile(dir / "pin.txt", "1234\n");
  ASSERT_EQ(WithPassword({"encrypt", "pin.txt"}).status, 0);
  // The container's bytes are kept so that the later comparison proves it was left untouched, not
  // merely that a file of that name remains.
  const Bytes container = ReadFile(dir / "pin.gkg.sec");
  WriteFile(dir / "pw", "not the password\n");
  Result r = WithPassword({"decrypt", "pin.gkg.sec"});
  // Status 3 stands for output that was written but could not be verified. Nothing failed, but the
  // container must not be taken as replaced.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.Log().back(), "0 decrypted, 0 skipped, 1 kept unverified, 0 failed");
  EXPECT_EQ(ReadFile(dir / "pin.gkg.sec"), container);
  // pin.txt is back, because encrypting had removed it and decrypting wrote it again beside the
  // container. Its content is not compared, since the wrong password produced it.
  EXPECT_EQ(dir.Names(), (Lines{"pin.gkg.sec", "pin.txt", "pw"}));
}

// With 3000 bytes there is enough output to judge, unlike the five bytes of the test above. Output
// that looks random is held back, which catches a wrong password but also a file that really is
// random, so the same blob is refused under both passwords until --keep-random-output is given.
TEST_F(Cli, AWrongPasswordWritesNothingAndTheRightOneGetsTheRealNames) {
  WriteFile(dir / "f2.txt", TextBytes(3000));
  WriteFile(dir / "blob.bin", RandomBytes(3000, 5));  // random-looking by nature
  ASSERT_EQ(WithPassword({"encrypt", "f2.txt", "blob.bin"}).status, 0);
  // The listing holds both containers and pw. Rewriting pw below changes its content but not the
  // listing, so an equal listing afterwards means that no output and no leftover file appeared.
  const auto containers = dir.Names();
  WriteFile(dir / "pw", "not the password\n");
  Result r = WithPassword({"decrypt", "f2.gkg.sec", "blob.ova.sec"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.Log().back(),
            "0 decrypted, 0 skipped, 0 kept unverified, 2 not written (random data), 0 failed");
  EXPECT_EQ(dir.Names(), containers);

  WriteFile(dir / "pw", "correct horse\n");
  r = WithPassword({"decrypt", "f2.gkg.sec", "blob.ova.sec"});
  // The password is right now, yet the status is still 1, because blob.bin's own bytes look random
  // and it is not written. Only f2.txt replaces its container.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(ReadFile(dir / "f2.txt"), TextBytes(3000));
  EXPECT_EQ(dir.Names(), (Lines{"blob.ova.sec", "f2.txt", "pw"}));
  // The random-looking file is written when asked for; its container stays,
  // and a second run makes no second copy.
  for (int run = 0; run < 2; ++run) {
    // The switch turns "not written" into "kept unverified", so the status moves from 1 to 3. The
    // container stays both times, and that is what lets the second run take the same input.
    r = WithPassword({"decrypt", "--keep-random-output", "blob.ova.sec"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.Log().back(), "0 decrypted, 0 skipped, 1 kept unverified, 0 failed");
  }
  // This looks at the second run, whose note stands just before the summary. Should the log have a
  // single line, the index would wrap round to a huge value and at() would throw, which fails the
  // test instead of reading outside the vector.
  EXPECT_TRUE(r.Log()
                  .at(r.Log().size() - 2)
                  .starts_with("Note: blob.ova.sec is already "
                               "decrypted"));
  EXPECT_EQ(ReadFile(dir / "blob.bin"), RandomBytes(3000, 5));
  EXPECT_EQ(dir.Names(), (Lines{"blob.bin", "blob.ova.sec", "f2.txt", "pw"}));
}

TEST_F(Cli, PasswordFileLosesOneLineBreakAndNothingElse) {
  struct Case {
    std::string file, password;
  };
  // A carriage return and line feed together count as one line break, so "pw\r\n" gives "pw",
  // while "pw\n\n" loses just its last byte and gives "pw\n". Spaces are part of the password, and
  // UTF-8 letters outside ASCII pass through unchanged.
  const Case cases[] = {
      {"pw\r\n", "pw"},
      {"pw\n\n", "pw\n"},
      {" pw ", " pw "},
      {"p\xC3\xA4ss w\xC3\xB6rd\n", "p\xC3\xA4ss w\xC3\xB6rd"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "pw", c.file);
    WriteFile(dir / "data.txt", "some text");
    ASSERT_EQ(WithPassword({"encrypt", "data.txt"}).status, 0);
    // Opening with the expected password is the real check: a password trimmed differently would
    // give another key, even though the encrypt command reported success.
    EXPECT_EQ(ref::Open(c.password, ReadFile(dir / "data.gkg.sec")), ToBytes("some text"));
    // Encrypting consumed data.txt, so each round writes it anew. The container has to go as well,
    // or the next round would meet an existing file under the name it wants to write.
    std::remove((dir / "data.gkg.sec").c_str());
  }
}

// Every byte sequence that is not UTF-8 would turn into the same
// replacement character on its way to the key: such a password is refused,
// from a file or a descriptor, and nothing is encrypted with it.
TEST_F(Cli, APasswordThatIsNotUtf8IsRefused) {
  struct Case {
    bool descriptor;
    std::string password;
  };
  // These are different ways to break UTF-8: stray high bytes, the bytes ED A0 80 that would
  // encode the surrogate U+D800, and C0 AF, a two-byte form of "/" (0x2F) that must be written in
  // one byte. Both password sources get two of the cases.
  const Case cases[] = {
      {false, "Geheimnis\xE4\xF6\xFC\n"},  // Latin-1
      {true, "Geheimnis\xFF\xFE\x80"},
      {false, "\xED\xA0\x80 surrogate"},
      {true, "\xC0\xAF overlong"},
  };
  WriteFile(dir / "data.txt", "text");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // The key lies in io, not in dir, so the listing at the end of the round shows the command's
    // own effects and nothing of the setup.
    WriteFile(io / "key", c.password);
    inherit.clear();
    // The program finds this file open as descriptor 4. The list is cleared in each round, so the
    // cases that use a file run without it.
    if (c.descriptor) inherit = {{4, io / "key"}};
    const Result r = c.descriptor ? Run({"--password-fd", "4", "encrypt", "data.txt"})
                                  : Run({"--password-file", io / "key", "encrypt", "data.txt"});
    EXPECT_EQ(r.status, 2);
    // The / binds tighter than +, so the path is joined first and then quoted into the message.
    const std::string from = c.descriptor ? "the password from file descriptor 4"
                                          : "the password in file \"" + io / "key" + "\"";
    EXPECT_EQ(r.err, "quillbox-cli: " + from +
                         " is not valid UTF-8 text; a password is used as UTF-8 text, and bytes "
                         "that are not would all be read as one replacement character, so it is "
                         "refused\n");
    // data.txt is still there and has no container beside it, so the refusal came before any
    // encryption. That also lets one data.txt serve all the rounds.
    EXPECT_EQ(dir.Names(), (Lines{"data.txt", "pw"}));
  }
}

// A TMPDIR that names nothing usable (a folder that is gone, a file, a
// folder that takes no files) is passed over for /tmp, as other programs do,
// instead of failing every decryption.
TEST_F(Cli, AStaleTemporaryFolderFallsBackToTmp) {
  WriteFile(io / "a file", "x");
  // Mode 0500 lets the owner list and enter the folder but not create files in it, so it exists
  // and is a folder, yet is of no use for temporary files.
  ASSERT_EQ(mkdir((io / "read-only").c_str(), 0500), 0);
  const char* old = std::getenv("TMPDIR");
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  // After this, old serves just to tell whether the variable was set at all.
  const std::string saved = old ? old : "";
  for (const std::string& tmpdir : {io / "gone", io / "a file", io / "read-only"}) {
    SCOPED_TRACE(tmpdir);
    // A successful decryption removes the container, so each round needs a new one. It comes from
    // the reference implementation, which leaves decryption as the one command of the program that
    // runs here.
    WriteFile(dir / "report.cqs.sec",
              ref::Seal("correct horse", TextBytes(5000), RandomBytes(128, 3)));
    setenv("TMPDIR", tmpdir.c_str(), 1);
    // Root ignores permission bits and could write into the 0500 folder, so that case would prove
    // nothing. Where the privilege cannot be dropped, the run ends with status 126 and the test is
    // skipped.
    enforcePermissions = true;
    const Result r = WithPassword({"decrypt", "report.cqs.sec"});
    // The variable is put back before anything is checked, because GTEST_SKIP returns from the
    // test at once and would leave the changed TMPDIR to the tests that follow in this process. A
    // variable that was not set is removed, not set to an empty string.
    if (old) {
      setenv("TMPDIR", saved.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    if (r.status == 126) GTEST_SKIP() << "root cannot give up its file permission capabilities";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "report.pdf"), TextBytes(5000));
    EXPECT_EQ(dir.Names(), (Lines{"pw", "report.pdf"}));
    std::remove((dir / "report.pdf").c_str());
  }
}

// An output that is the input (under any spelling, or another name of the
// same file) or the password file is refused before anything is written,
// --yes or not.
TEST_F(Cli, SealAndOpenNeverWriteOverTheirInputs) {
  WriteFile(dir / "notes.txt", "notes to seal");
  // Sealing leaves its source in place, unlike encrypting, so notes.txt is still there for the
  // hard link and for the cases below.
  ASSERT_EQ(WithPassword({"seal", "-o", "doc.sec", "notes.txt"}).status, 0);
  // A hard link gives the same file a second, unrelated name. Comparing paths cannot reveal that,
  // so the program has to recognise the file itself.
  ASSERT_EQ(link((dir / "notes.txt").c_str(), (dir / "same.txt").c_str()), 0);
  const std::string itself = " is the text file itself; seal it into another file\n";
  struct Case {
    Lines args;
    std::string err;
  };
  // Nothing here creates a folder named sub, so the spelling sub/../notes.txt has to be recognised
  // although the system could not follow it as written. The messages repeat the output name just
  // as it was given, not in a tidied form.
  const Case cases[] = {
      {{"seal", "-o", "notes.txt", "notes.txt"}, "notes.txt" + itself},
      {{"seal", "-o", "sub/../notes.txt", "./notes.txt"}, "sub/../notes.txt" + itself},
      {{"seal", "-o", "same.txt", "notes.txt"}, "same.txt" + itself},
      {{"open", "-o", "doc.sec", "doc.sec"},
       "doc.sec is the document itself; its text goes to another file\n"},
      {{"seal", "-o", "pw", "notes.txt"},
       "pw is the password file in use; write to another file\n"},
      {{"open", "-o", "./pw", "doc.sec"},
       "./pw is the password file in use; write to another file\n"},
  };
  std::map<std::string, Bytes> before;
  for (const auto& name : dir.Names()) before[name] = ReadFile(dir / name);
  for (const auto& c : cases) {
    Lines args = c.args;
    // With --yes in front, permission to replace files is already given, so the refusal must come
    // from the clash between the names and not from the output's existence.
    args.insert(args.begin(), "--yes");
    const Result r = WithPassword(args);
    // In every case args[2] is the name after -o, which tells the cases apart when one fails.
    EXPECT_EQ(r.status, 2) << c.args[2];
    EXPECT_EQ(r.err, "quillbox-cli: " + c.err);
    for (const auto& [name, bytes] : before) EXPECT_TRUE(ReadFile(dir / name) == bytes) << name;
    // The contents were compared just above, and the equal count now rules out any additional
    // file, such as a half-made output.
    EXPECT_EQ(dir.Names().size(), before.size());
  }
}

TEST_F(Cli, MissingOrBlankPasswordsStopWithStatusTwo) {
  WriteFile(dir / "data.txt", "text");
  // Removing the one line break leaves a space and a tab. That is not an empty string, but it is
  // still refused as blank.
  WriteFile(dir / "pw", " \t\n");
  Result r = WithPassword({"encrypt", "data.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Please enter a password\n");
  // Without a password option the program would have to ask, and this session has no terminal to
  // ask on. The message therefore has to point to the option that works in a script.
  r = Run({"decrypt", "data.txt"});  // no file, no terminal
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--password-file"), std::string::npos) << r.err;
  r = Run({"--password-file", "missing-file", "encrypt", "data.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(dir.Names(), (Lines{"data.txt", "pw"}));
}

TEST_F(Cli, UsageErrorsAndHelp) {
  // The less obvious entries are conflicts. Descriptor 0 cannot supply both the password and the
  // text to seal, "seal -" has no file name from which to derive an output name, and two password
  // sources exclude each other. Others give an option to a command that does not take it, such as
  // -r to seal or open, or --keep-random-output to encrypt.
  const Lines bad[] = {{},
                       {"frobnicate"},
                       {"--bogus", "encrypt", "x"},
                       {"encrypt"},
                       {"open"},
                       {"open", "a", "b"},
                       {"seal"},
                       {"seal", "-o"},
                       {"--password-file"},
                       {"decrypt", "-o", "x", "y"},
                       {"--password-fd"},
                       {"--password-fd", "x", "encrypt", "a"},
                       {"--password-fd", "-1", "encrypt", "a"},
                       {"--password-fd", "3", "--password-file", "pw", "encrypt", "a"},
                       {"--password-fd", "0", "seal", "-o", "x.sec", "-"},
                       {"--password-fd", "0", "seal", "-o", "x.sec"},
                       {"seal", "-"},
                       {"seal", "-o", "-", "notes.txt"},
                       {"-r", "seal", "-o", "x.sec", "notes.txt"},
                       {"open", "-r", "x.sec"},
                       {"--keep-random-output", "encrypt", "a"},
                       {"open", "--keep-random-output", "x.sec"}};
  for (const auto& args : bad) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("quillbox-cli: "), std::string::npos);
  }
  Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: quillbox-cli")) << r.out;
  r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("1.0"), std::string::npos);
}

TEST_F(Cli, SkippedAndRefusedFilesGiveStatusOne) {
  WriteFile(dir / "good.txt", "good");
  WriteFile(dir / "empty.txt", "");
  WriteFile(dir / "done.sec", "x");
  // One good file stands among three that are passed over for different reasons: empty, missing,
  // and already carrying the .sec name. The good one is still encrypted, so a skipped file does
  // not stop the rest, but it does raise the status to 1.
  Result r = WithPassword({"encrypt", "good.txt", "empty.txt", "missing.txt", "done.sec"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.Log(), (Lines{"Encrypting good.gkg.sec [good.txt]",
                            "Skipping encryption of empty file - \"empty.txt\"",
                            "UNSTAMPED quillbox-cli: cannot find missing.txt",
                            "Skipping encryption of done.sec: it has the name of an encrypted "
                            "file, but its content is not encrypted (not random data). It has "
                            "been left as it is; rename it to encrypt it.",
                            "1 encrypted, 3 skipped, 0 kept unverified, 0 failed"}));
  r = WithPassword({"decrypt", "good.gkg.sec", "done.sec"});
  EXPECT_EQ(r.status, 1);
  // The four bytes of good.txt are too few to verify, which alone would give status 3. The skipped
  // done.sec gives 1, and 1 wins when both happen in one run.
  EXPECT_EQ(r.Log().back(), "0 decrypted, 1 skipped, 1 kept unverified, 0 failed");
}

TEST_F(Cli, AnErrorThatEndsTheCommandGivesStatusTwo) {
  // Fifty bytes are too few for a document, so reading runs out of data. That ends the command
  // with status 2, where a file merely passed over gives 1.
  WriteFile(dir / "short.sec", Bytes(50, 1));
  const Result r = WithPassword({"open", "short.sec"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quillbox-cli: Stream read error\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Cli, ShredAsksUnlessToldYes) {
  WriteFile(dir / "a.bin", Bytes(5000, 0xFF));
  WriteFile(dir / "b.bin", "");
  Result r = Run({"shred", "a.bin", "b.bin"});
  // Having nobody to ask counts as a command that cannot run, status 2. A person who answers no
  // gets status 1, as the test of the question on a terminal shows.
  EXPECT_EQ(r.status, 2);  // no terminal to ask on
  EXPECT_EQ(dir.Names(), (Lines{"a.bin", "b.bin", "pw"}));
  r = Run({"--yes", "shred", "a.bin", "b.bin"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The empty file has no content to overwrite and gets its own wording, but it counts as deleted
  // like the other.
  EXPECT_EQ(r.Log(), (Lines{"Securely Deleted a.bin", "Deleted empty file b.bin", "2 files deleted",
                            "2 deleted, 0 skipped, 0 kept unverified, 0 failed"}));
  EXPECT_EQ(dir.Names(), Lines{"pw"});
}

TEST_F(Cli, SealWritesADocumentThatOpenPrints) {
  // The input begins with a UTF-8 byte order mark and has Windows line ends. Sealing drops the
  // mark, turns each "\r\n" into "\n" and stores the text as UTF-16, which the reference
  // implementation confirms below.
  WriteFile(dir / "notes.txt", "\xEF\xBB\xBFline one\r\nline two\r\n");
  Result r = WithPassword({"seal", "notes.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Sealing replaces the extension, so notes.txt becomes notes.sec. Encrypting the same file would
  // keep the extension in the name and give notes.gkg.sec.
  EXPECT_EQ(r.Log(), Lines{"File saved as notes.sec"});
  EXPECT_EQ(ref::Open("correct horse", ReadFile(dir / "notes.sec")),
            ToBytes(ref::Utf16Le(u"line one\nline two\n")));

  r = WithPassword({"open", "notes.sec"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "line one\nline two\n");
  EXPECT_EQ(r.err, "");

  // An existing file is replaced only when told so.
  r = WithPassword({"seal", "-o", "notes.sec"}, "from standard input");
  EXPECT_EQ(r.status, 1);
  // Opening the document again shows that the refused command left the old text in place. The
  // status alone would not prove that.
  EXPECT_EQ(WithPassword({"open", "notes.sec"}).out, "line one\nline two\n");
  r = WithPassword({"--yes", "seal", "-o", "notes.sec"}, "from standard input");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(WithPassword({"open", "notes.sec"}).out, "from standard input");
}

TEST_F(Cli, OpenReferenceDocumentsAndWrongPasswords) {
  // This document is a stored fixture and was not made by the program during the run, so a change
  // to the format that sealing and opening shared would still be noticed here.
  WriteFile(dir / "hello.sec", ReadFile(std::string(kFixtures) + "/hello.sec"));
  Result r = WithPassword({"open", "hello.sec"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Hello, World!\nSecond line\n");

  WriteFile(dir / "pw", "wrong");
  r = WithPassword({"open", "hello.sec"});
  EXPECT_EQ(r.status, 1);
  // A wrong password gives a warning and status 1, not an error that ends the command, because the
  // text did come out but did not read as clean text.
  EXPECT_EQ(r.Log(), Lines{"WARNING: hello.sec did not decode as clean text. The password may "
                           "be wrong."});
  r = WithPassword({"open", "pw"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillbox-cli: pw is not an encrypted text document\n");
}

TEST_F(Cli, SealTakesOnlyText) {
  // A document's ciphertext sealed over the document would lose it; Latin-1
  // would silently become replacement characters.
  WriteFile(dir / "diary.txt", "dear diary");
  ASSERT_EQ(WithPassword({"seal", "diary.txt"}).status, 0);
  const Bytes document = ReadFile(dir / "diary.sec");
  WriteFile(dir / "latin1.txt", "caf\xE9");
  struct Case {
    Lines args;
    std::string input;
    std::string error;
  };
  // Each case passes --yes and would write to diary.sec, the first because sealing diary.sec
  // derives that very name. The check of the input is therefore all that keeps the document. The
  // UTF-16 input needs its length of 4 spelled out, since a string built from the literal alone
  // would end at its zero byte.
  const Case cases[] = {
      {{"--yes", "seal", "diary.sec"},
       "",
       "quillbox-cli: diary.sec is an encrypted file, not text; use 'open' to read a document\n"},
      {{"--yes", "seal", "-o", "diary.sec", "latin1.txt"},
       "",
       "quillbox-cli: latin1.txt is not UTF-8 text; nothing was sealed\n"},
      {{"--yes", "seal", "-o", "diary.sec"},
       std::string("\xFF\xFE\x00\xDC", 4),  // UTF-16 with a lone low surrogate
       "quillbox-cli: standard input is not UTF-8 text; nothing was sealed\n"},
  };
  for (const auto& c : cases) {
    const Result r = WithPassword(c.args, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(ReadFile(dir / "diary.sec"), document);
  }
}

TEST_F(Cli, PasswordFileIsReadToItsEndFromAPipeOrALockedFile) {
  WriteFile(dir / "plain.txt",
            "some text to encrypt and decrypt again, long enough to be recognised as text");
  {
    // Another holder has the password file locked while the program reads it. The lock ends with
    // this block, so it covers the encryption alone.
    LockHolder holder(dir / "pw");
    ASSERT_EQ(WithPassword({"encrypt", "plain.txt"}).status, 0);
  }
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until somebody opens it for reading, so the writer has to be
  // a process of its own, started before the program that reads.
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open((dir / "fifo").c_str(), O_WRONLY);
    const char text[] = "correct horse\n";
    // The child leaves through _exit, so it does not run the exit handlers or flush the buffers it
    // copied from the test process. The size less one leaves out the terminating zero, which makes
    // 14 bytes.
    _exit(fd >= 0 && write(fd, text, sizeof text - 1) == sizeof text - 1 ? 0 : 1);
  }
  const Result r = Run({"--password-file", "fifo", "decrypt", "plain.gkg.sec"});
  // The child is collected once the program has read the password, so no zombie process remains.
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      ReadFile(dir / "plain.txt"),
      ToBytes("some text to encrypt and decrypt again, long enough to be recognised as text"));
}

// A container with a hidden name is decrypted whether or not --hide-names is
// given: someone who received one needs no switch to open it.
TEST_F(Cli, HiddenNamesBothWays) {
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option);
    WriteFile(dir / "letter.txt", TextBytes(700));
    // Encryption hides the name in both rounds. The variable option affects just the decryption
    // further down.
    const Result encrypted = WithPassword({"--hide-names", "encrypt", "letter.txt"});
    ASSERT_EQ(encrypted.status, 0);
    Lines names = dir.Names();
    // The index used next depends on this count. The names are sorted and "{" comes after "p", so
    // pw is names[0] and the container is names[1].
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[1].starts_with("{")) << names[1];
    // The log names the file written, not only the name hidden inside it.
    EXPECT_EQ(encrypted.Log(), (Lines{"Encrypting letter.gkg.sec [letter.txt]",
                                      "Written as " + names[1] +
                                          ", with the name letter.gkg.sec encrypted inside it",
                                      "1 encrypted, 0 skipped, 0 kept unverified, 0 failed"}));
    const Result r = option ? WithPassword({"decrypt", "--hide-names", names[1]})
                            : WithPassword({"decrypt", names[1]});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Log(), (Lines{"Decrypting " + names[1] + " [letter.txt]",
                              "Finished Decrypting " + names[1] + " [letter.txt]",
                              "1 decrypted, 0 skipped, 0 kept unverified, 0 failed"}));
    EXPECT_EQ(ReadFile(dir / "letter.txt"), TextBytes(700));
    EXPECT_EQ(dir.Names(), (Lines{"letter.txt", "pw"}));
  }
}

// What follows "--" is a file, named like an option or not; short options
// bundle.
TEST_F(Cli, DoubleDashEndsTheOptions) {
  WriteFile(dir / "--yes", TextBytes(400));
  // The password file is attached with "=" here, a second spelling of the option, while the --yes
  // after the double dash is the file to encrypt.
  Result r = Run({"--password-file=pw", "encrypt", "--", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Names(), (Lines{"--yes.noext.sec", "pw"}));
  r = WithPassword({"decrypt", "--", "--yes.noext.sec"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "--yes"), TextBytes(400));
  // Without "--" it could be the option or the file: refused.
  r = Run({"shred", "--yes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quillbox-cli: --yes is a file here as well as options; write ./--yes for the file, "
            "or put -- before the file names\nTry 'quillbox-cli --help'.\n");
  // No file is named -ry at this point, so the argument is read as -r and -y together. The -y
  // answers the question that would otherwise stop the command without a terminal.
  r = Run({"-ry", "shred", "--", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Names(), Lines{"pw"});
}

// A file name is never read as options: `shred *` in a folder holding a file
// named "-ry" would otherwise delete everything without asking. Whatever the
// options would have meant, the command is refused before anything is done.
TEST_F(Cli, AnArgumentThatNamesAFileIsNeverTakenForOptions) {
  // Each pair holds the name of the file to create and a command line in which that name appears
  // as an argument. Even --help is refused when such a file exists, and so is a --password-file=pw
  // that would otherwise be valid.
  const std::pair<std::string, Lines> cases[] = {
      {"-ry", {"shred", "-ry", "a.txt", "sub"}},
      {"-y", {"shred", "-y", "a.txt"}},
      {"--yes", {"shred", "--yes", "a.txt"}},
      {"--recursive", {"--yes", "shred", "--recursive", "sub"}},
      {"-rx", {"encrypt", "-rx", "a.txt"}},  // not options at all, but named like them
      {"--help", {"shred", "--help"}},
      {"--password-file=pw", {"--password-file=pw", "encrypt", "a.txt"}},
  };
  fs::create_directories(dir / "sub");
  WriteFile(dir / "a.txt", TextBytes(300));
  WriteFile(dir / "sub/b.txt", TextBytes(400));
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(name);
    WriteFile(dir / name, TextBytes(200));
    // The snapshot covers the tree before the command, so comparing it afterwards shows that
    // nothing was deleted, written or renamed.
    const auto before = Snapshot(dir.Path());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "quillbox-cli: " + name + " is a file here as well as options; write ./" +
                         name + " for the file, or put -- before the file names\n" +
                         "Try 'quillbox-cli --help'.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(dir.Path()), before);
    // The file is removed so that the next case has just its own clash. The --yes in the
    // --recursive case, for instance, must be a plain option again by then.
    fs::remove(dir / name);
  }
  // "--" beside a file of that name might have meant the file.
  WriteFile(dir / "--", TextBytes(200));
  const auto before = Snapshot(dir.Path());
  Result r = Run({"--yes", "shred", "--", "a.txt"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err,
            "quillbox-cli: -- is a file here as well as the end of the options; write ./-- for "
            "the file\nTry 'quillbox-cli --help'.\n");
  EXPECT_EQ(Snapshot(dir.Path()), before);
  fs::remove(dir / "--");
  // Either way of saying it is a file works.
  WriteFile(dir / "-ry", TextBytes(200));
  r = Run({"--yes", "shred", "./-ry"});
  EXPECT_EQ(r.status, 0) << r.err;
  WriteFile(dir / "-ry", TextBytes(200));
  // The double dash is clear again because the file of that name was removed above. With it still
  // there, this command would be refused like the earlier one.
  r = Run({"--yes", "shred", "--", "-ry"});
  EXPECT_EQ(r.status, 0) << r.err;
  // a.txt and sub are still there, so in both runs -ry was shredded as a file and did not act as a
  // switch.
  EXPECT_EQ(dir.Names(), (Lines{"a.txt", "pw", "sub"}));
}

// A file name can hold any byte but "/": on standard error its line breaks,
// terminal controls and broken bytes are shown escaped, so no name prints a
// line that looks like one of ours, in the log or in a message.
TEST_F(Cli, ANameNeverForgesALine) {
  const std::string forged = "00:00:00 - 0 encrypted, 0 skipped, 0 kept unverified, 99 failed";
  const std::pair<std::string, std::string> names[] = {
      {"x\n" + forged, "x\\n" + forged},
      {"x\r" + forged, "x\\r" + forged},
      {"\x1b[2K\x1b[1A" + forged, "\\x1b[2K\\x1b[1A" + forged},
      {"x\xC2\x85" + forged, "x\\u0085" + forged},
      {"x\xFF\xFE", "x\\xff\\xfe"},
  };
  const auto printable = [](const std::string& err) {
    return std::none_of(err.begin(), err.end(), [](char c) {
      // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
      // count as below 0x20. A newline is allowed because the program ends its own lines with it.
      return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F;
    });
  };
  for (const auto& [name, shown] : names) {
    SCOPED_TRACE(shown);
    WriteFile(dir / name, TextBytes(300));
    Result r = WithPassword({"encrypt", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Log(), (Lines{"Encrypting " + shown + ".noext.sec [" + shown + "]",
                              "1 encrypted, 0 skipped, 0 kept unverified, 0 failed"}));
    EXPECT_TRUE(printable(r.err)) << r.err;
    r = WithPassword({"decrypt", name});  // gone: a message names it
    EXPECT_EQ(r.Log().front(), "UNSTAMPED quillbox-cli: cannot find " + shown);
    EXPECT_TRUE(printable(r.err)) << r.err;
    // The name stands where the command belongs, so it reaches standard error through the parser's
    // message and not through the log.
    r = Run({name});  // a usage error quotes it
    EXPECT_EQ(r.err, "quillbox-cli: unknown command: " + shown + "\nTry 'quillbox-cli --help'.\n");
  }
}

// The JSON log holds the text log's lines, each line one object a script
// can read, then an object for each file with its outcome and one for the
// summary with its counts; a name that would break a line or the JSON is
// escaped as in the text form.
TEST_F(Cli, TheJsonLogIsOneObjectPerLineFileAndSummary) {
  const std::string name = "notes\n\"quoted\" \x1b[1m";
  // This is the name after the JSON is parsed. The quotes appear plain, since the parser has
  // undone the JSON escaping, while the line break and the escape character remain as visible
  // text.
  const std::string shown = "notes\\n\"quoted\" \\x1b[1m";
  WriteFile(dir / name, TextBytes(300));
  const Result r = WithPassword({"--log-format=json", "encrypt", name, "missing.txt"});
  EXPECT_EQ(r.status, 1) << r.err;

  Lines messages;
  std::map<std::string, std::pair<std::string, std::string>> files;  // outcome, level
  nlohmann::json summary;
  std::istringstream lines(r.err);
  const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("quillbox-cli: ")) continue;  // not a log line: stays text
    // A line that is not valid JSON makes parse throw, which fails the test, so this also proves
    // that each log line holds one whole object.
    const auto object = nlohmann::json::parse(line);
    EXPECT_TRUE(std::regex_match(object.at("time").get<std::string>(), rfc3339)) << line;
    const auto level = object.at("level").get<std::string>();
    // The summary is looked for first because it has a message too, and would otherwise be
    // gathered among the ordinary messages.
    if (object.contains("summary")) {
      summary = object;
    } else if (object.contains("file")) {
      files[object.at("file")] = {object.at("outcome"), level};
    } else if (const auto message = object.at("message").get<std::string>();
               !Result::IsStorageNote(message)) {
      EXPECT_EQ(level, "info") << line;
      messages.push_back(message);
    }
  }
  // A single message remains: missing.txt is reported on a plain text line and in its own file
  // object, and storage notes were left out above.
  EXPECT_EQ(messages, (Lines{"Encrypting " + shown + ".noext.sec [" + shown + "]"}));
  using Ended = std::pair<std::string, std::string>;
  EXPECT_EQ(files, (std::map<std::string, Ended>{{shown, {"done", "info"}},
                                                 {"missing.txt", {"skipped", "warning"}}}));
  EXPECT_EQ(summary.at("level"), "warning");
  // Parsed objects are compared, so the order of the keys and the spacing do not matter, but an
  // additional or missing count does.
  EXPECT_EQ(summary.at("summary"), nlohmann::json::parse(R"({"verb": "encrypted", "done": 1,
      "skipped": 1, "kept_unverified": 0, "random_data": 0, "failed": 0})"));
  EXPECT_EQ(summary.at("message"), "1 encrypted, 1 skipped, 0 kept unverified, 0 failed");
}

TEST_F(Cli, TerminalPasswordIsAskedTwiceWithoutEcho) {
  WriteFile(dir / "data.txt", "typed");
  // The awaited text leaves out the first letter, so it matches a prompt with "Password" as well
  // as "Repeat password", and each of the two answers goes to its own prompt.
  auto [status, screen] =
      RunOnTerminal(dir.Path(), {"encrypt", "data.txt"}, {"s3cret pw", "s3cret pw"}, "assword: ");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_EQ(screen.find("s3cret"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Repeat password: "), std::string::npos) << screen;
  EXPECT_EQ(ref::Open("s3cret pw", ReadFile(dir / "data.gkg.sec")), ToBytes("typed"));

  std::tie(status, screen) =
      RunOnTerminal(dir.Path(), {"seal", "-o", "x.sec"}, {"one", "two"}, "assword: ");
  EXPECT_EQ(status, 2);
  EXPECT_NE(screen.find("the passwords do not match"), std::string::npos) << screen;
  // The mismatch has to be found before the output is created, so that no file is left behind.
  EXPECT_FALSE(quillbox::platform::EntryExists(dir / "x.sec"));
}

TEST_F(Cli, ShredQuestionOnTheTerminal) {
  WriteFile(dir / "a.bin", "a");
  WriteFile(dir / "b.bin", "b");
  // Two files give "a.bin plus 1 other files": the first is named and the rest are counted. With
  // one file, as in the second run, that part is missing.
  auto [status, screen] = RunOnTerminal(dir.Path(), {"shred", "a.bin", "b.bin"}, {"n"}, "[y/N] ");
  EXPECT_EQ(status, 1);
  EXPECT_NE(screen.find("Do you realy want to delete a.bin plus 1 other files [y/N]"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" - secure delete canceled"), std::string::npos) << screen;
  EXPECT_EQ(dir.Names(), (Lines{"a.bin", "b.bin", "pw"}));
  std::tie(status, screen) = RunOnTerminal(dir.Path(), {"shred", "a.bin"}, {"y"}, "[y/N] ");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find("Do you realy want to delete a.bin [y/N]"), std::string::npos);
  EXPECT_EQ(dir.Names(), (Lines{"b.bin", "pw"}));
}

TEST_F(Cli, PasswordFromAnInheritedDescriptor) {
  WriteFile(io / "fd-pw", "correct horse\n");
  WriteFile(dir / "a.txt", "read by descriptor five");
  WriteFile(dir / "b.txt", "read by descriptor zero");
  inherit = {{5, io / "fd-pw"}};
  Result r = Run({"--password-fd", "5", "encrypt", "a.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ref::Open("correct horse", ReadFile(dir / "a.gkg.sec")),
            ToBytes("read by descriptor five"));
  inherit.clear();
  // Standard input carries the password here, with a Windows line end that must be removed as a
  // whole. With the "\r" left in, the reference implementation could not open the result using the
  // plain password.
  r = Run({"--password-fd", "0", "encrypt", "b.txt"}, "correct horse\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ref::Open("correct horse", ReadFile(dir / "b.gkg.sec")),
            ToBytes("read by descriptor zero"));

  // Nothing was passed on as descriptor 7, so reading it fails with the system's own error text.
  // The container stays, as the listing confirms.
  r = Run({"--password-fd", "7", "decrypt", "a.gkg.sec"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quillbox-cli: Cannot read the password from file descriptor 7. Bad file descriptor\n");
  EXPECT_EQ(dir.Names(), (Lines{"a.gkg.sec", "b.gkg.sec", "pw"}));
}

// A terminal handed over as the password's descriptor or named as its file
// is a person typing: asked as the prompt asks, never echoed.
TEST_F(Cli, PasswordFromATerminalDescriptorOrFileIsNotEchoed) {
  WriteFile(dir / "notes.txt", "typed on the terminal");
  for (const Lines& source : {Lines{"--password-fd", "0"}, Lines{"--password-file", "/dev/tty"}}) {
    SCOPED_TRACE(source[0]);
    Lines args = source;
    // The second round finds the notes.sec of the first, so --yes is needed to replace it. The
    // text file itself is not consumed by sealing and serves both rounds.
    args.insert(args.end(), {"--yes", "seal", "notes.txt"});
    const auto [status, screen] =
        RunOnTerminal(dir.Path(), args, {"s3cret pw", "s3cret pw"}, "assword: ");
    EXPECT_EQ(screen.find("s3cret"), std::string::npos) << screen;
    ASSERT_EQ(status, 0) << screen;
    EXPECT_EQ(ref::Open("s3cret pw", ReadFile(dir / "notes.sec")),
              ToBytes(ref::Utf16Le(u"typed on the terminal")));
  }
}

TEST_F(Cli, SealFromADashAndOpenIntoAFile) {
  // Long enough for its clean text to prove the password, so that it may
  // replace a file.
  std::string typed;
  // Sixteen lines of 11 characters make 176 characters.
  for (int line = 0; line < 16; ++line) typed += "typed text\n";
  Result r = WithPassword({"seal", "-o", "typed.sec", "-"}, typed);
  EXPECT_EQ(r.status, 0) << r.err;
  r = WithPassword({"open", "-o", "-", "typed.sec"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, typed);

  r = WithPassword({"open", "-o", "typed.txt", "typed.sec"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.Log(), Lines{"Text saved as typed.txt"});
  EXPECT_EQ(ReadFile(dir / "typed.txt"), ToBytes(typed));
  struct stat st {};
  ASSERT_EQ(stat((dir / "typed.txt").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions, including the special ones.
  // Decrypted text must be readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // An existing file is replaced only when told so, and never left half written.
  WriteFile(dir / "typed.txt", "older");
  r = WithPassword({"open", "-o", "typed.txt", "typed.sec"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillbox-cli: typed.txt exists already; replace it with --yes\n");
  EXPECT_EQ(ReadFile(dir / "typed.txt"), ToBytes("older"));
  r = WithPassword({"--yes", "open", "-o", "typed.txt", "typed.sec"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "typed.txt"), ToBytes(typed));
  // Never the document's own text over the document.
  const Bytes document = ReadFile(dir / "typed.sec");
  r = WithPassword({"--yes", "open", "-o", "./typed.sec", "typed.sec"});
  // Status 2 marks a command that makes no sense, which --yes cannot allow. The existing file
  // above gave status 1 and could be replaced with --yes.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quillbox-cli: ./typed.sec is the document itself; its text goes to another "
            "file\n");
  EXPECT_EQ(ReadFile(dir / "typed.sec"), document);
  EXPECT_EQ(dir.Names(), (Lines{"pw", "typed.sec", "typed.txt"}));
}

TEST_F(Cli, OpenKeepsAWrongPasswordsNoiseOffTheTerminal) {
  WriteFile(dir / "hello.sec", ReadFile(std::string(kFixtures) + "/hello.sec"));
  WriteFile(dir / "pw", "wrong");
  const Result piped = WithPassword({"open", "hello.sec"});
  ASSERT_EQ(piped.status, 1);
  // The first eight bytes serve as a marker to search for on the terminal, so there must be that
  // many. An empty output would even be found in any screen and make the later check fail for the
  // wrong reason.
  ASSERT_GE(piped.out.size(), 8u);  // into a pipe the text still goes, as it came out
  const auto [status, screen] =
      RunOnTerminal(dir.Path(), {"--password-file", "pw", "open", "hello.sec"}, {}, "");
  EXPECT_EQ(status, 1);
  EXPECT_NE(screen.find("quillbox-cli: hello.sec did not decode as clean text; it is not shown "
                        "on a terminal (save it with -o FILE)"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find(piped.out.substr(0, 8)), std::string::npos) << screen;

  // Nor does it ever replace a file, whatever --yes says.
  WriteFile(dir / "export.txt", "the good export");
  const Result saved = WithPassword({"--yes", "open", "-o", "export.txt", "hello.sec"});
  EXPECT_EQ(saved.status, 1);
  // Just the end of the output is compared, so other lines may come before this message.
  EXPECT_TRUE(
      saved.err.ends_with("quillbox-cli: hello.sec did not decode as clean text (the "
                          "password is probably wrong); export.txt was left as it is\n"))
      << saved.err;
  EXPECT_EQ(ReadFile(dir / "export.txt"), ToBytes("the good export"));
  EXPECT_EQ(dir.Names(), (Lines{"export.txt", "hello.sec", "pw"}));

  // With the right password the same command does show the text, so the earlier silence came from
  // the content and not from a general refusal to print on a terminal.
  WriteFile(dir / "pw", "correct horse");
  const auto [goodStatus, goodScreen] =
      RunOnTerminal(dir.Path(), {"--password-file", "pw", "open", "hello.sec"}, {}, "");
  EXPECT_EQ(goodStatus, 0);
  EXPECT_NE(goodScreen.find("Hello, World!"), std::string::npos) << goodScreen;
}

// --help and the manual page list the same exit statuses and options.
TEST_F(Cli, HelpAndManualPageAgree) {
  const Result help = Run({"--help"});
  const Bytes page = ReadFile(QUILLBOX_MANUAL_PAGE);
  // The page's source writes a hyphen as "\-". Turning it back into "-" lets option names be
  // searched as they appear in the help.
  std::string manual =
      std::regex_replace(std::string(page.begin(), page.end()), std::regex(R"(\\-)"), "-");
  // Collects what the first group of the pattern matches, without duplicates and in sorted order,
  // so two texts can be compared however often or in whatever order they mention something.
  const auto statuses = [](const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m) {
      found.insert((*m)[1]);
    }
    return found;
  };
  // The text is cut to the section about statuses, so numbers elsewhere are not counted. If the
  // heading is missing, substr throws and the test fails.
  const std::string helpStatuses = help.out.substr(help.out.find("Exit status:"));
  const std::string manualStatuses = manual.substr(manual.find(".SH EXIT STATUS"));
  const auto inHelp = statuses(helpStatuses, std::regex(R"(\n  ([0-9]+) )"));
  EXPECT_EQ(inHelp, (std::set<std::string>{"0", "1", "2", "3", "129", "130", "131", "143"}));
  EXPECT_EQ(statuses(manualStatuses, std::regex(R"(\.TP\n\.B ([0-9]+)\n)")), inHelp);
  for (const auto& option : statuses(help.out, std::regex(R"((--?[a-z][a-z-]*))"))) {
    EXPECT_NE(manual.find(option), std::string::npos) << option << " is not in the manual page";
  }
}
