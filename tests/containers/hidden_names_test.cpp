// Hidden names: the trailer format against the independent path, and hiding
// and restoring on files.
#include <regex>

#include <gtest/gtest.h>

#include "containers/batch/file_batch.h"
#include "containers/files/output_file.h"
#include "containers/format/hidden_names.h"
#include "containers/session/session.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"
#include "tests/support/failing_file.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

namespace {

// The second password has blanks at both ends as well as non-ASCII letters, so trimming it on
// either path would give another key.
const char* const kPasswords[] = {"correct horse", " p\xC3\xA4ssw\xC3\xB6rd ",
                                  "key \xF0\x9F\x94\x91"};  // a surrogate pair in UTF-16
// The names take 7, 14, 17 and 20 bytes, on both sides of the cipher's 16-byte block, so short and
// partial blocks are covered too.
const char* const kNames[] = {"a.b.sec", "report.cqs.sec", "caf\xC3\xA9 \xE2\x82\xAC.gkg.sec",
                              "0123456789abcdef.sec"};

// Takes upper-case digits only, and regex_match needs the whole name to fit, so a GUID followed by
// ".sec" does not pass.
bool IsGuidName(const std::string& name) {
  return std::regex_match(
      name, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
}

}  // namespace

// Each side decrypts what the other encrypted. A round trip through our own code alone would not
// notice a mistake made the same way in both directions.
TEST(NameBlock, OursAndTheIndependentPathAgree) {
  for (const char* password : kPasswords) {
    for (const char* name : kNames) {
      SCOPED_TRACE(std::string(password) + " / " + name);
      const Bytes block = qc::EncryptNameBlock(password, name);
      // The cipher text is as long as the name, without padding, and a 12-byte nonce follows it:
      // "report.cqs.sec" has 14 bytes and gives a block of 26.
      ASSERT_EQ(block.size(), strlen(name) + 12);
      const Bytes nonce(block.end() - 12, block.end());
      for (auto b : nonce) EXPECT_NE(b, 0xFF);
      const Bytes cipherText(block.begin(), block.end() - 12);
      // The key comes from the password and the nonce, which stands unencrypted at the end of the
      // block, so the password is all a reader has to bring.
      EXPECT_EQ(ref::Cbc(false, ref::NameKey(password, nonce), cipherText), ToBytes(name));

      Bytes theirs = ref::NameTrailer(password, name, RandomBytes(12, 9));
      theirs.pop_back();  // the length byte is not part of the block
      EXPECT_EQ(qc::DecryptNameBlock(password, theirs), name);
    }
  }
  // With no bytes left in front of the nonce there is no name. The answer is an empty string, not
  // an exception.
  EXPECT_EQ(qc::DecryptNameBlock("pw", {}), "");
  EXPECT_EQ(qc::DecryptNameBlock("pw", Bytes(12, 1)), "");
}

// The limit of 243 bytes follows from the trailer's single length byte: 243 for the name plus 12
// for the nonce make 255, the largest value a byte holds.
TEST(NameBlock, OneRuleDecidesWhatIsHiddenAndWhatIsRestored) {
  struct Case {
    std::string name;
    bool restorable;
  };
  // ".x.sec" adds 6 bytes, so 237 letters reach 243 and 238 go one over. The name with a zero byte
  // needs its length of 11 spelled out, or the string would end after the "a".
  const Case cases[] = {
      {"report.cqs.sec", true},
      {"caf\xC3\xA9.gkg.sec", true},
      {"back\\slash.gkg.sec", true},  // "\\" is an ordinary character here
      {"..\\..\\x.cqs.sec", true},
      {std::string(237, 'n') + ".x.sec", true},  // 243 bytes
      {std::string(238, 'n') + ".x.sec", false},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b.cqs.sec", false},
      {std::string("a\0b.cqs.sec", 11), false},
      {"a\x01.cqs.sec", false},
      {"line\nbreak.gkg.sec", false},
      {"a\x7F.cqs.sec", false},
      {"a\xC2\x85.cqs.sec", false},  // C1 control
      {"caf\xE9.gkg.sec", false},    // Latin-1, not UTF-8
      {"report.pdf", false},         // never a container's name
      {"diary.sec", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qc::IsRestorableName(c.name), c.restorable) << c.name;
  }
}

TEST(HiddenNames, TrailerIsReadBackWithoutTouchingTheFile) {
  TempDir dir;
  RecordingHost host;
  Bytes content = RandomBytes(300, 1);
  const Bytes trailer = qc::NameTrailer(host.password, "report.cqs.sec");
  // 14 bytes of name, 12 of nonce and the length byte. The last byte says 26 because it does not
  // count itself.
  ASSERT_EQ(trailer.size(), 27u);
  EXPECT_EQ(trailer.back(), 26);
  content.insert(content.end(), trailer.begin(), trailer.end());
  const std::string guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  WriteFile(dir / guid, content);
  quillbox::platform::FileStream file(dir / guid, quillbox::platform::FileMode::Read);
  const qc::TRestoredName r = qc::ReadContainerName(host, file, dir / guid);
  // The restored name is placed in the folder of the file that was given. TrailerLength does
  // include the length byte, so it is what has to come off the end of the file.
  EXPECT_EQ(r.NewPath, dir / "report.cqs.sec");
  EXPECT_EQ(r.GivenPath, dir / guid);
  EXPECT_EQ(r.TrailerLength, 27);
  // Reading the name only reports it: the file is neither renamed nor shortened, and nothing is
  // logged.
  EXPECT_EQ(dir.Names(), Lines{guid});
  EXPECT_EQ(ReadFile(dir / guid), content);
  EXPECT_TRUE(host.log.empty());
}

// A name is hidden only if it could be restored later. Otherwise encryption still succeeds, under
// the visible container name, and notes say why.
TEST(HiddenNames, NamesThatCannotBeRestoredAreNotHidden) {
  struct Case {
    std::string plain;
    std::string container;
    Lines notes;
  };
  const std::string longest = std::string(237, 'n') + ".x";  // its container: 243 bytes
  const std::string tooLong = std::string(238, 'n') + ".x";  // 244 bytes
  // An empty container name marks a case that must be hidden. The changed extension keeps its
  // length (".x" gives ".k") and ".sec" adds 4 bytes, so the 240 bytes of tooLong become 244.
  const Case cases[] = {
      {longest, "", {}},
      {"back\\slash.txt", "", {}},
      {tooLong,
       tooLong.substr(0, 238) + ".k.sec",
       {"Note: The name " + tooLong.substr(0, 238) +
            ".k.sec is too long to be hidden (more than 243 bytes).",
        "The encrypted file keeps its name."}},
      {"caf\xE9.txt",
       "caf\xE9.gkg.sec",
       {"Note: The name caf\xE9.gkg.sec cannot be hidden: it is not valid UTF-8 or holds control "
        "characters.",
        "The encrypted file keeps its name."}},
      {"two\nlines.txt",
       "two\nlines.gkg.sec",
       {"Note: The name two\nlines.gkg.sec cannot be hidden: it is not valid UTF-8 or holds "
        "control characters.",
        "The encrypted file keeps its name."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    TempDir dir;
    RecordingHost host;
    host.hideNames = true;
    qc::Session session(host);
    WriteFile(dir / c.plain, TextBytes(100));
    EXPECT_EQ(session.EncryptFile(dir / c.plain), qc::Outcome::Done);
    const Lines names = dir.Names();
    ASSERT_EQ(names.size(), 1u);
    if (c.container.empty()) {
      EXPECT_TRUE(IsGuidName(names[0])) << names[0];
    } else {
      EXPECT_EQ(names[0], c.container);
      // The first log line announces the encryption itself; everything after it must be the notes
      // and nothing else.
      EXPECT_EQ(Lines(host.log.begin() + 1, host.log.end()), c.notes);
      EXPECT_EQ(ReadFile(dir / names[0]).size(), 100u + 128);  // no trailer
    }
    // Either way it decrypts back to its own name.
    host.log.clear();
    EXPECT_EQ(session.DecryptFile(dir / names[0]), qc::Outcome::Done) << host.log.back();
    EXPECT_EQ(dir.Names(), Lines{c.plain});
  }
}

TEST(HiddenNames, FilesWithoutAReadableNameAreLeftAlone) {
  TempDir dir;
  RecordingHost host;
  struct Case {
    const char* name;
    Bytes content;
  };
  // The length byte 200 asks for more than the 4 bytes there are, and 0 leaves no room for a
  // nonce. The last file is a real container whose name, decrypted with the wrong password, is not
  // one that can be restored.
  const Case cases[] = {
      {"{empty}", {}},
      {"{big-last-byte}", {1, 2, 3, 200}},
      {"{zero-length-byte}", {1, 2, 3, 0}},
      {"{short-block}", Bytes(13, 12)},  // a block of 12 bytes: nonce only
      {"{reference}", ReadFile(FixturePath("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"))},
  };
  // Only the reference container depends on this; the other files fail by their lengths under
  // whatever password.
  host.password = "not the password";
  for (const auto& c : cases) {
    WriteFile(dir / c.name, c.content);
    quillbox::platform::FileStream file(dir / c.name, quillbox::platform::FileMode::Read);
    const qc::TRestoredName r = qc::ReadContainerName(host, file, dir / c.name);
    EXPECT_EQ(r.TrailerLength, 0) << c.name;
    EXPECT_EQ(r.NewPath, "");
    EXPECT_EQ(r.GivenPath, dir / c.name);
    EXPECT_EQ(ReadFile(dir / c.name), c.content);
  }
}

TEST(HiddenNames, EncryptWithHiddenNamesThenDecrypt) {
  TempDir dir;
  RecordingHost host;
  qc::Session session(host);
  // Set after the session was made: the session has to ask the host when it encrypts, not remember
  // the option from its construction.
  host.hideNames = true;
  const Bytes plain = TextBytes(5000);
  WriteFile(dir / "report.pdf", plain);
  EXPECT_EQ(session.EncryptFile(dir / "report.pdf"), qc::Outcome::Done);
  const Lines names = dir.Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsGuidName(names[0]));
  // The salt takes 128 bytes, the name report.cqs.sec 14, and the nonce with the length byte 13:
  // 5155 bytes in all.
  EXPECT_EQ(ReadFile(dir / names[0]).size(), 5000u + 128 + 14 + 13);
  // The log names the file written, not only the name hidden inside it.
  EXPECT_EQ(host.log, (Lines{"Encrypting report.cqs.sec [report.pdf]",
                             "Written as " + names[0] +
                                 ", with the name report.cqs.sec encrypted inside it"}));

  host.log.clear();
  EXPECT_EQ(session.DecryptFile(dir / names[0]), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Decrypting " + names[0] + " [report.pdf]",
                             "Finished Decrypting " + names[0] + " [report.pdf]"}));
  EXPECT_EQ(dir.Names(), Lines{"report.pdf"});
  EXPECT_EQ(ReadFile(dir / "report.pdf"), plain);
}

TEST(HiddenNames, AFailedDecryptionLeavesTheHiddenContainerAsItWas) {
  // Whatever fails (here the disk fills up while the plain file is written),
  // the container keeps its hidden name and its trailer, so the next try
  // decrypts it.
  TempDir dir;
  RecordingHost host;
  host.hideNames = true;
  qc::Session session(host);
  const Bytes plain = TextBytes(300000);
  WriteFile(dir / "report.txt", plain);
  ASSERT_EQ(session.EncryptFile(dir / "report.txt"), qc::Outcome::Done);
  const Lines hidden = dir.Names();
  ASSERT_EQ(hidden.size(), 1u);
  const Bytes container = ReadFile(dir / hidden[0]);
  // All three budgets are below the 300000 bytes of the plain file, so writing stops at once,
  // early on or well into it. The same container goes through all three failures.
  for (const std::uint64_t budget : {0u, 1000u, 200000u}) {
    quillbox::testing::FailingOpener fullDisk(budget);
    // Shares the host, and with it the password, with the working session; only the opener
    // differs.
    qc::Session failing(host, fullDisk);
    EXPECT_THROW(failing.DecryptFile(dir / hidden[0]), qc::ETargetError);
    EXPECT_EQ(dir.Names(), hidden);
    EXPECT_EQ(ReadFile(dir / hidden[0]), container);
  }
  // Proves that the failed tries cost nothing: the container they left behind still gives back its
  // name and its content.
  EXPECT_EQ(session.DecryptFile(dir / hidden[0]), qc::Outcome::Done);
  EXPECT_EQ(dir.Names(), Lines{"report.txt"});
  EXPECT_EQ(ReadFile(dir / "report.txt"), plain);
}

TEST(HiddenNames, AFailedEncryptionNeverLeavesAContainerWithATrailerUnderItsOwnName) {
  TempDir dir;
  RecordingHost host;
  host.hideNames = true;
  const Bytes plain = TextBytes(5000);
  WriteFile(dir / "report.txt", plain);
  // The disk fills up while the salt or the trailer is written.
  for (const std::uint64_t budget : {5000u + 100, 5000u + 128 + 10}) {
    // The first budget ends 28 bytes short of a full salt, the second 10 bytes into the trailer of
    // 27, when the container proper is already complete.
    quillbox::testing::FailingOpener fullDisk(budget);
    qc::Session failing(host, fullDisk);
    EXPECT_THROW(failing.EncryptFile(dir / "report.txt"), quillbox::platform::EFileError);
    // The unfinished container is gone under either name, and the plain file is still whole.
    EXPECT_EQ(dir.Names(), Lines{"report.txt"});
    EXPECT_EQ(ReadFile(dir / "report.txt"), plain);
  }
}

// What a drop counts as encrypted: a hidden-name container with "Encrypt File
// Names" off too, so that the question offers to decrypt it; a file merely
// named in braces only with the option on, as before.
TEST(HiddenNames, ADropCountsHiddenContainersWithTheOptionOffToo) {
  TempDir dir;
  const std::string guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  WriteFile(dir / guid, Fixture(guid));
  WriteFile(dir / "{notes}", "plain notes, named in braces\n");
  WriteFile(dir / "a.txt", "plain");
  const std::vector<std::string> paths = {dir / guid, dir / "{notes}", dir / "a.txt"};
  // No password is passed in, so counting cannot depend on decrypting the hidden name.
  const auto off = qc::CountContainers(paths, false);
  EXPECT_EQ(off.encrypted, 1u);
  EXPECT_EQ(off.plain, 2u);
  const auto on = qc::CountContainers(paths, true);
  // Braces around the name are now enough, so "{notes}" moves from the plain count to the
  // encrypted one.
  EXPECT_EQ(on.encrypted, 2u);
  EXPECT_EQ(on.plain, 1u);
}
