// quillbox-cli verify: the verdict a decryption would reach, the exit status
// that sums them up, and nothing written: no output, no staging file, no
// change to a container, not even the removal of an interrupted run's
// leftovers.
#include <sys/stat.h>

#include <map>
#include <tuple>

#include "cli_fixture.h"

using namespace quillbox::cli::testing;

namespace {

const std::string kGuid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

// Every entry of a folder with its bytes and its change times.
using Snapshot = std::map<std::string, std::tuple<Bytes, long, long, long, long>>;
Snapshot Take(TempDir& folder) {
  Snapshot snapshot;
  for (const auto& name : folder.Names()) {
    struct stat st {};
    lstat((folder / name).c_str(), &st);
    snapshot[name] = {ReadFile(folder / name), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                      st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  }
  return snapshot;
}

TEST_F(Cli, VerifyTellsWhetherThePasswordOpensEachContainerAndWritesNothing) {
  for (const std::string& name : Lines{"report.cqs.sec", "tiny.gkg.sec", kGuid}) {
    WriteFile(dir / name, ReadFile(std::string(kFixtures) + "/" + name));
  }
  WriteFile(dir / "notes.txt", "plain notes, no container");
  WriteFile(dir / ".quillbox-incomplete-0123456789", "what an interrupted run left");
  WriteFile(io / "wrong", "not the password\n");
  TempDir staging;
  ScopedEnv temp{"TEMP", staging.Path()};
  const Snapshot before = Take(dir);

  struct Case {
    Lines args;
    int status;
    Lines log;
  };
  const Case cases[] = {
      // A hidden name is read back without --hide-names.
      {{"--password-file", "pw", "verify", "report.cqs.sec", kGuid},
       0,
       {"Verified report.cqs.sec [report.pdf]: the password opens it",
        "Verified " + kGuid + " [archive.tar.gz]: the password opens it",
        "2 verified, 0 skipped, 0 unverified, 0 failed"}},
      {{"--password-file", "pw", "verify", "tiny.gkg.sec", "report.cqs.sec"},
       3,
       {"Note: tiny.gkg.sec [tiny.txt] could not be verified (it is too short to check)",
        "Verified report.cqs.sec [report.pdf]: the password opens it",
        "1 verified, 0 skipped, 1 unverified, 0 failed"}},
      {{"--password-file", io / "wrong", "verify", "report.cqs.sec"},
       1,
       {"WARNING: report.cqs.sec [report.pdf] decrypts to random data: the password is "
        "probably wrong",
        "0 verified, 0 skipped, 0 unverified, 1 random data (wrong password?), 0 failed"}},
      {{"--password-file", "pw", "verify", "notes.txt"},
       1,
       {"Skipping decryption of unencrypted file [notes.txt]",
        "0 verified, 1 skipped, 0 unverified, 0 failed"}},
      // In a folder, what is no container is left alone, and so is the
      // leftover that any other command would remove.
      {{"--password-file", "pw", "-r", "verify", "."},
       3,
       {"In folder .", "Verified report.cqs.sec [report.pdf]: the password opens it",
        "Note: tiny.gkg.sec [tiny.txt] could not be verified (it is too short to check)",
        "Verified " + kGuid + " [archive.tar.gz]: the password opens it",
        "2 files in the folders left as they are: not file containers",
        "2 verified, 0 skipped, 1 unverified, 0 failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.Log(), c.log);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Take(dir) == before);
    EXPECT_EQ(staging.Names(), Lines{});
  }
}

}  // namespace
