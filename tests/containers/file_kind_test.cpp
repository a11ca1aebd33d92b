// What a file is, by its name and, where the name says encrypted, by its
// content: the one answer the batches, the command line and the window share.
#include "containers/format/file_kind.h"

#include <gtest/gtest.h>

#include "containers/session/session.h"
#include "platform/file_opener.h"
#include "platform/folder.h"
#include "test_support.h"

namespace qc = quillbox::containers;
namespace ref = quillbox::containers::testing::reference;
using namespace quillbox::containers::testing;
using Kind = qc::FileKind;

namespace {

const std::string kGuid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

// A container's bytes: random throughout.
Bytes ContainerBytes() {
  return ref::Seal("correct horse", TextBytes(700), RandomBytes(128, 3));
}

}  // namespace

// The content decides only where the name says encrypted; a braced name over
// plain content is a plain file while hidden names are off, and refused as
// one under an encrypted file's name while they are on.
TEST(FileKind, TheNameFirstThenTheContentWhereTheNameSaysEncrypted) {
  struct Case {
    std::string name;
    Bytes content;
    Kind hiddenNamesOff, hiddenNamesOn;
  };
  const Case cases[] = {
      {kGuid, Fixture(kGuid), Kind::HiddenNameContainer, Kind::HiddenNameContainer},
      {"{notes}", TextBytes(400), Kind::Plain, Kind::PlainUnderContainerName},
      {"{short}", RandomBytes(100, 1), Kind::Plain, Kind::PlainUnderContainerName},
      {"report.cqs.sec", ContainerBytes(), Kind::FileContainer, Kind::FileContainer},
      {"report.cqs.sec", TextBytes(400), Kind::PlainUnderContainerName,
       Kind::PlainUnderContainerName},
      {"diary.sec", ContainerBytes(), Kind::Document, Kind::Document},
      {"Keys.Sec", ContainerBytes(), Kind::OtherCaseContainer, Kind::OtherCaseContainer},
      {"Keys.Sec", TextBytes(400), Kind::PlainUnderContainerName, Kind::PlainUnderContainerName},
      // Not a name that says encrypted: the content is not looked at.
      {"random.bin", RandomBytes(4000, 2), Kind::Plain, Kind::Plain},
      {"exported.txt", ContainerBytes(), Kind::Text, Kind::Text},
      {".quillbox-incomplete-a1B2c3D4e5", ContainerBytes(), Kind::Temporary, Kind::Temporary},
      // A backslash is a byte of the name: this one is a person's file.
      {"a\\.quillbox-incomplete-a1B2c3D4e5", ContainerBytes(), Kind::Plain, Kind::Plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / c.name, c.content);
    const auto folder = quillbox::platform::Folder::Holding(dir / c.name);
    auto& opener = quillbox::platform::SystemFileOpener();
    EXPECT_EQ(qc::KindOf(folder, c.name, false, opener), c.hiddenNamesOff);
    EXPECT_EQ(qc::KindOf(folder, c.name, true, opener), c.hiddenNamesOn);
  }
}

// A .txt file whose bytes are a container's (a document saved under that
// name) or not text at all reads as a document that did not decode cleanly,
// with a warning that says what it is; text reads clean.
TEST(FileKind, ATextFileThatIsNotTextIsSaidToBeSo) {
  struct Case {
    const char* name;
    Bytes content;
    bool clean;
    const char* said;
  };
  const Case cases[] = {
      {"exported.txt", ContainerBytes(), false, "its bytes are an encrypted file's"},
      {"latin1.txt", ToBytes("caf\xE9 cr\xE8me\n"), false, "its bytes are not text"},
      {"notes.txt", ToBytes("caf\xC3\xA9 cr\xC3\xA8me\n"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / c.name, c.content);
    RecordingHost host;
    qc::Session session(host);
    const auto opened = session.OpenDocument(dir / c.name);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->clean, c.clean);
    EXPECT_TRUE(opened->notText.starts_with(c.said)) << opened->notText;
    EXPECT_EQ(opened->notText.empty(), c.clean);
    if (c.clean) {
      EXPECT_TRUE(host.log.empty());
    } else {
      ASSERT_EQ(host.log.size(), 1u);
      EXPECT_EQ(host.log[0],
                std::string("WARNING: ") + c.name + " is not plain text: " + opened->notText);
    }
  }
}
