// Hidden names: the trailer format against the independent path, and hiding
// and restoring on files.
#include <regex>

#include <gtest/gtest.h>

#include "containers/hidden_names.h"
#include "containers/session.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
using namespace quillbox::containers::testing;
using Lines = std::vector<std::string>;

namespace {

const char* const kPasswords[] = {"correct horse", " p\xC3\xA4ssw\xC3\xB6rd ",
                                  "key \xF0\x9F\x94\x91"};  // a surrogate pair in UTF-16
const char* const kNames[] = {"a.b.sec", "report.cqs.sec", "caf\xC3\xA9 \xE2\x82\xAC.gkg.sec",
                              "0123456789abcdef.sec"};

bool IsGuidName(const std::string& name) {
  return std::regex_match(
      name, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
}

}  // namespace

TEST(NameBlock, OursAndTheIndependentPathAgree) {
  for (const char* password : kPasswords) {
    for (const char* name : kNames) {
      SCOPED_TRACE(std::string(password) + " / " + name);
      const Bytes block = qc::EncryptNameBlock(password, name);
      ASSERT_EQ(block.size(), strlen(name) + 12);
      const Bytes nonce(block.end() - 12, block.end());
      for (auto b : nonce) EXPECT_NE(b, 0xFF);
      const Bytes cipherText(block.begin(), block.end() - 12);
      EXPECT_EQ(ref::Cbc(false, ref::NameKey(password, nonce), cipherText), ToBytes(name));

      Bytes theirs = ref::NameTrailer(password, name, RandomBytes(12, 9));
      theirs.pop_back();  // the length byte is not part of the block
      EXPECT_EQ(qc::DecryptNameBlock(password, theirs), name);
    }
  }
  EXPECT_EQ(qc::DecryptNameBlock("pw", {}), "");
  EXPECT_EQ(qc::DecryptNameBlock("pw", Bytes(12, 1)), "");
}

TEST(NameBlock, AcceptableRestoredNames) {
  struct Case {
    std::string name;
    bool acceptable;
  };
  const Case cases[] = {
      {"report.cqs.sec", true},
      {"caf\xC3\xA9.gkg.sec", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b.cqs.sec", false},
      {std::string("a\0b.cqs.sec", 11), false},
      {"a\x01.cqs.sec", false},
      {"a\x7F.cqs.sec", false},
      {"a\xC2\x85.cqs.sec", false},  // C1 control
      {"a\xFF.cqs.sec", false},      // not UTF-8
      {"report.pdf", false},         // never a container's name
      {"diary.sec", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qc::IsAcceptableRestoredName(c.name), c.acceptable) << c.name;
  }
}

TEST(HiddenNames, HideAndRestoreRoundTrip) {
  TempDir dir;
  RecordingHost host;
  const Bytes content = RandomBytes(300, 1);
  WriteFile(dir / "report.cqs.sec", content);
  const std::string hidden = qc::HideContainerName(host, dir / "report.cqs.sec");
  EXPECT_EQ(dir.Names(), Lines{hidden.substr(dir.Path().size() + 1)});
  EXPECT_TRUE(IsGuidName(hidden.substr(dir.Path().size() + 1))) << hidden;
  const Bytes written = ReadFile(hidden);
  ASSERT_EQ(written.size(), 300u + 27u);
  EXPECT_EQ(written.back(), 26);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), written.begin()));

  const qc::TRestoredName restored = qc::RestoreContainerName(host, hidden);
  EXPECT_EQ(restored.NewPath, dir / "report.cqs.sec");
  EXPECT_EQ(restored.GivenPath, hidden);
  EXPECT_EQ(restored.TrailerLength, 27);
  EXPECT_EQ(ReadFile(dir / "report.cqs.sec"), written);  // the trailer stays
  EXPECT_TRUE(host.log.empty());
}

TEST(HiddenNames, LongestNamesAndTooLongNames) {
  TempDir dir;
  RecordingHost host;
  const std::string exact = std::string(237, 'n') + ".x.sec";
  ASSERT_EQ(exact.size(), 243u);
  WriteFile(dir / exact, "c");
  const std::string hidden = qc::HideContainerName(host, dir / exact);
  EXPECT_EQ(ReadFile(hidden).back(), 255);
  EXPECT_EQ(qc::RestoreContainerName(host, hidden).NewPath, dir / exact);

  const std::string tooLong = std::string(238, 'n') + ".x.sec";  // 244 bytes
  WriteFile(dir / tooLong, "c");
  EXPECT_EQ(qc::HideContainerName(host, dir / tooLong), dir / tooLong);
  EXPECT_EQ(ReadFile(dir / tooLong), ToBytes("c"));
  EXPECT_EQ(host.log,
            (Lines{"Note: The name " + tooLong + " is too long to be hidden (more than 243 bytes).",
                   "The encrypted file keeps its name."}));
}

TEST(HiddenNames, FilesWithoutAReadableNameKeepTheirName) {
  TempDir dir;
  RecordingHost host;
  struct Case {
    const char* name;
    Bytes content;
  };
  const Case cases[] = {
      {"{empty}", {}},
      {"{big-last-byte}", {1, 2, 3, 200}},
      {"{zero-length-byte}", {1, 2, 3, 0}},
      {"{short-block}", Bytes(13, 12)},  // a block of 12 bytes: nonce only
      {"{reference}", ReadFile(FixturePath("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"))},
  };
  host.password = "not the password";
  for (const auto& c : cases) {
    WriteFile(dir / c.name, c.content);
    const qc::TRestoredName r = qc::RestoreContainerName(host, dir / c.name);
    EXPECT_EQ(r.TrailerLength, 0) << c.name;
    EXPECT_EQ(r.NewPath, "");
    EXPECT_EQ(r.GivenPath, dir / c.name);
    EXPECT_TRUE(quillbox::platform::FileExists(dir / c.name));
  }
}

TEST(HiddenNames, ReferenceContainerAndTakenNames) {
  TempDir dir;
  RecordingHost host;
  const std::string guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  WriteFile(dir / guid, Fixture(guid));
  WriteFile(dir / "archive.tar.tm.sec", "someone else's file");
  const qc::TRestoredName r = qc::RestoreContainerName(host, dir / guid);
  EXPECT_EQ(r.NewPath, dir / "archive-001.tar.tm.sec");
  EXPECT_EQ(r.TrailerLength, 18 + 12 + 1);
  EXPECT_EQ(host.log,
            (Lines{"Note: Restored file name already exists.",
                   "Restored file will be renamed to " + (dir / "archive-001.tar.tm.sec")}));
  EXPECT_EQ(ReadFile(dir / "archive.tar.tm.sec"), ToBytes("someone else's file"));
}

TEST(HiddenNames, EncryptWithHiddenNamesThenDecrypt) {
  TempDir dir;
  RecordingHost host;
  qc::Session session(host);
  host.hideNames = true;
  const Bytes plain = TextBytes(5000);
  WriteFile(dir / "report.pdf", plain);
  EXPECT_EQ(session.EncryptFile(dir / "report.pdf"), qc::Outcome::Done);
  const Lines names = dir.Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsGuidName(names[0]));
  EXPECT_EQ(ReadFile(dir / names[0]).size(), 5000u + 128 + 14 + 13);

  host.log.clear();
  EXPECT_EQ(session.DecryptFile(dir / names[0]), qc::Outcome::Done);
  EXPECT_EQ(host.log, (Lines{"Decrypting " + names[0] + " [report.pdf]",
                             "Finished Decrypting " + names[0] + " [report.pdf]"}));
  EXPECT_EQ(dir.Names(), Lines{"report.pdf"});
  EXPECT_EQ(ReadFile(dir / "report.pdf"), plain);
}
