// What root does in folders other accounts can write, raced by such an account that
// exchanges an entry for a link to elsewhere at every moment the program names it:
// the removals (repair autorun, the watch's threat response, the scan panel's delete,
// quarantine delete) never change the mode of the file the link leads to, and a
// restore to the original place never writes where the link leads and names only the
// path it wrote.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "../CliFixture.h"
#include "protection/engine/ThreatResponse.h"
#include "scanner/engine/ResultActions.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"
#include "support/SyscallRace.h"

namespace {

using testing_support::Attacker;
using testing_support::GiveToAttacker;
using testing_support::SwapMoment;

// The attacker's file: read-only (so that a removal wants to clear that) and setuid.
constexpr mode_t kAttackerMode = 04555;
constexpr mode_t kVictimMode = 0555;

class QuietHost final : public protection::ProtectionHost {
 public:
  bool ProtectionOn() const override { return true; }
  void PumpEvents() override {}
  void ResetLookedAt() override {}
  void CountLookedAt() override {}
  void ShowCheckedPath(std::string_view) override {}
  void ThreatFound(const protection::ThreatReport&) override {}
  void QuarantineFailed(const protection::ThreatReport&) override {}
  void FileDeleted(const protection::ThreatReport&) override {}
  void RaiseAlert() override {}
  void ThreatHandled(const protection::ThreatReport&) override {}
  void ShowProcessCount(size_t) override {}
  void ModuleListRebuilt(const std::vector<std::string>&) override {}
  void FullPassFailed(const base::Error&) override {}
};

class LinkRacePosixTest : public cli::testing::CliFixture {
 public:
  // The cases reach the fixture through a reference of its own type.
  using CliFixture::folder_;
  using CliFixture::platform_;
  using CliFixture::Run;

 protected:
  void SetUp() override {
    threat_ = scanner::KestrixTestFiles()[0];
    fingerprint_ = signatures::FingerprintOfHead(threat_.content);
    ASSERT_EQ(Run({"sig", "add", std::string(threat_.threatName), fingerprint_}), 0) << console_.err;
    // The victim: a program of root's (of this account's when not run as root) with
    // the threat's bytes, so that a read through the link still matches.
    folder_.Write("victim", threat_.content);
    victim_ = folder_ / "victim";
    ASSERT_EQ(::chmod(victim_.c_str(), kVictimMode), 0);
    victimBefore_ = StatOf(victim_);
  }

  static struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
  }

  // Makes the attacker's `folder` (below the test's folder) holding `name`: the
  // attacker's read-only, setuid file with the threat's bytes, and beside it `name`~,
  // a link to the victim.
  void Plant(const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(GiveToAttacker(folder));
    const std::string file = folder + "/" + name;
    folder_.Write(file.substr(folder_.Path().size() + 1), threat_.content);
    ASSERT_TRUE(GiveToAttacker(file));
    ASSERT_EQ(::chmod(file.c_str(), kAttackerMode), 0);
    ASSERT_EQ(::symlink(victim_.c_str(), (file + "~").c_str()), 0);
    ASSERT_TRUE(GiveToAttacker(file + "~"));
  }

 public:
  scanner::TestFile threat_;
  std::string fingerprint_;
  std::string victim_;
  struct stat victimBefore_ {};
};

TEST_F(LinkRacePosixTest, ALinkSwappedInAtAnyMomentNeverHasItsTargetsModeChanged) {
  struct Case {
    const char* name;
    /// The folder the attacker holds, made below the test's folder for run `run`.
    std::function<std::string(LinkRacePosixTest&, int run)> folder;
    std::string fileName;
    std::function<void(LinkRacePosixTest&, const std::string& folder, const std::string& file)> remove;
  };
  const std::vector<Case> cases = {
      {"repair autorun", [](LinkRacePosixTest& t, int run) { return t.folder_ / ("drive" + std::to_string(run)); },
       "autorun.inf",
       [](LinkRacePosixTest& t, const std::string& folder, const std::string&) {
         (void)t.Run({"repair", "autorun", "--drive", folder});
       }},
      {"the watch's threat response",
       [](LinkRacePosixTest& t, int run) { return t.folder_ / ("home" + std::to_string(run)); }, "kx-evil.exe",
       [](LinkRacePosixTest& t, const std::string&, const std::string& file) {
         signatures::ModSignature store(t.platform_->files(), t.platform_->system(), t.folder_ / "Signature.ZEQGuard");
         if (!store.LoadSignatures()) return;
         QuietHost host;
         protection::ThreatResponse response(*t.platform_, store, host);
         uint32_t id = 0;
         (void)response.CheckRunningFile(file, id);
       }},
      {"the scan panel's delete",
       [](LinkRacePosixTest& t, int run) { return t.folder_ / ("scanned" + std::to_string(run)); }, "kx-evil.exe",
       [](LinkRacePosixTest& t, const std::string& folder, const std::string& file) {
         const std::vector<scanner::DetectionRow> rows = {{file, true, false, t.fingerprint_, folder}};
         (void)scanner::DeleteSelectedDetections(t.platform_->files(), rows);
       }},
      {"quarantine delete", [](LinkRacePosixTest& t, int) { return t.folder_ / "Quarantine"; }, "kx.exe.exe.zeq",
       [](LinkRacePosixTest& t, const std::string&, const std::string&) {
         (void)t.Run({"quarantine", "delete", "kx.exe.exe.zeq"});
       }},
  };
  Attacker attacker;
  for (const Case& c : cases) {
    int run = 0;
    int swapped = 0;
    testing_support::ForEachSwapMoment([&](SwapMoment moment) {
      SCOPED_TRACE(std::string(c.name) + ", exchanged before watched call " + std::to_string(moment.at) +
                   (moment.oneCall ? " for that call only" : ""));
      const std::string folder = c.folder(*this, run++);
      Plant(folder, c.fileName);
      const std::string file = folder + "/" + c.fileName;
      const testing_support::RacedRun raced = testing_support::RunRaced(
          attacker,
          [&] {
            c.remove(*this, folder, file);
            return std::string();
          },
          file, file + "~", c.fileName, moment);
      EXPECT_TRUE(raced.completed);
      if (raced.swapped) ++swapped;
      const struct stat after = StatOf(victim_);
      EXPECT_EQ(after.st_mode, victimBefore_.st_mode);
      EXPECT_EQ(after.st_uid, victimBefore_.st_uid);
      EXPECT_EQ(after.st_ino, victimBefore_.st_ino);
      EXPECT_EQ(folder_.Read("victim"), threat_.content);
      // Back as it was for the next moment.
      ::chmod(victim_.c_str(), kVictimMode);
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
      std::filesystem::remove(file + "~", ignored);
      // Items of earlier moments would make each quarantine try more names.
      std::filesystem::remove_all(folder_ / "Quarantine", ignored);
      return raced.reached && !HasFatalFailure();
    });
    // The attacker did get in: the removal named the file, and the exchanges were made.
    EXPECT_GT(swapped, 0) << c.name;
  }
}

// The origin record names kx-sub (and below it) in the attacker's folder; a link to a
// root-only folder (as /etc/cron.d) is exchanged with kx-sub at each moment the
// restore names it. The file never lands in the root-only folder, and the command says
// only where the file now is: the path it prints holds the restored bytes.
TEST_F(LinkRacePosixTest, ARestoreToOriginRacedByAFolderSwappedForALinkWritesOnlyWhereItSays) {
  struct Case {
    const char* name;
    std::string below;  ///< the folders below the attacker's folder that held the file
    bool removeLast;    ///< the last of them is gone at restore time and must be made again
  };
  const std::vector<Case> cases = {
      {"an existing folder", "kx-sub", false},
      {"a missing folder made below it", "kx-sub/made", true},
  };
  const std::string elsewhere = folder_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  Attacker attacker;
  int run = 0;
  for (const Case& c : cases) {
    int swapped = 0;
    testing_support::ForEachSwapMoment([&](SwapMoment moment) {
      SCOPED_TRACE(std::string(c.name) + ", exchanged before watched call " + std::to_string(moment.at) +
                   (moment.oneCall ? " for that call only" : ""));
      const std::string place = folder_ / ("place" + std::to_string(run++));
      const std::string original = place + "/" + c.below + "/kx-evil.exe";
      std::filesystem::create_directories(place + "/" + c.below);
      folder_.Write(original.substr(folder_.Path().size() + 1), threat_.content);
      if (Run({"scan", "--quarantine", original}) != 1) {
        ADD_FAILURE() << console_.out << console_.err;
        return false;
      }
      if (c.removeLast) std::filesystem::remove(place + "/" + c.below);
      const std::string sub = place + "/kx-sub";
      EXPECT_EQ(::symlink(elsewhere.c_str(), (sub + "~").c_str()), 0);
      for (const std::string& path : {place, sub, sub + "~"}) EXPECT_TRUE(GiveToAttacker(path)) << path;

      const testing_support::RacedRun raced = testing_support::RunRaced(
          attacker,
          [&] {
            const int code = Run({"quarantine", "restore", "kx-evil.exe.exe.zeq", "--to-origin"});
            return std::to_string(code) + "\n" + console_.out + console_.err;
          },
          sub, sub + "~", "kx-sub", moment);
      EXPECT_TRUE(raced.completed);
      if (raced.swapped) ++swapped;
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << raced.output;
      const std::string restored = "0\nkx-evil.exe.exe.zeq: restored as ";
      const std::string moved = "was written as ";
      if (raced.output.starts_with(restored)) {
        // The path printed holds the file, and it is the recorded one.
        const std::string printed =
            raced.output.substr(restored.size(), raced.output.find('\n', restored.size()) - restored.size());
        EXPECT_EQ(printed, original);
        std::ifstream in(printed, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), threat_.content) << raced.output;
        EXPECT_FALSE(folder_.Exists("Quarantine/kx-evil.exe.exe.zeq"));
      } else {
        EXPECT_TRUE(raced.output.starts_with("2\n")) << raced.output;
        EXPECT_TRUE(folder_.Exists("Quarantine/kx-evil.exe.exe.zeq")) << raced.output;
        // Written into the folder held while it was moved: the path named holds it.
        if (const size_t at = raced.output.find(moved); at != std::string::npos) {
          const std::string printed =
              raced.output.substr(at + moved.size(), raced.output.find(" (the item is kept)") - at - moved.size());
          std::ifstream in(printed, std::ios::binary);
          EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), threat_.content) << raced.output;
        }
      }
      // Each moment on its own: what a failed one left must not fail the next.
      std::error_code ignored;
      std::filesystem::remove_all(folder_ / "Quarantine", ignored);
      for (const auto& entry : std::filesystem::directory_iterator(elsewhere))
        std::filesystem::remove_all(entry, ignored);
      return raced.reached && !HasFatalFailure();
    });
    EXPECT_GT(swapped, 0) << c.name;
  }
}

}  // namespace
