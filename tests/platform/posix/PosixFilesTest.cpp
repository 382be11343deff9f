// What the posix files add to the contract: attributes from modes and names, kept
// permissions, and files that are not regular files.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "../ContractTarget.h"
#include "support/SyscallRace.h"

namespace platform::contract {
namespace {

namespace errc = base::errc;

class PosixFilesTest : public ::testing::Test {
 protected:
  std::string At(std::string_view name) { return target_->Root() + "/" + std::string(name); }
  Files& files() { return target_->platform().files(); }
  mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  std::unique_ptr<Target> target_ = MakeNativeTarget();
};

TEST_F(PosixFilesTest, AttributesComeFromTheOwnersWriteBitAndADotName) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At(".config"), Bytes("x"))), 0);
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("plain"), Bytes("x"))), 0);
  EXPECT_EQ(files().GetAttributes(At(".config")), attr::Hidden);
  EXPECT_EQ(files().GetAttributes(At("plain")), attr::Normal);
  ASSERT_EQ(::chmod(At("plain").c_str(), 0444), 0);
  EXPECT_EQ(files().GetAttributes(At("plain")), attr::ReadOnly);
  ASSERT_EQ(::chmod(At("plain").c_str(), 0200), 0);
  EXPECT_EQ(files().GetAttributes(At("plain")), attr::Normal);
}

TEST_F(PosixFilesTest, ReadOnlyTakesAllWriteBitsAndClearingGivesBackTheOwnersOnly) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("f"), Bytes("x"))), 0);
  ASSERT_EQ(::chmod(At("f").c_str(), 0664), 0);
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("f"), attr::ReadOnly)), 0);
  EXPECT_EQ(ModeOf(At("f")), 0444u);
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("f"), 0)), 0);
  EXPECT_EQ(ModeOf(At("f")), 0644u);
}

// SetAttributes is for the program's own files, but even so it never changes the
// mode through a link: another account that exchanges the file for a link to a
// root-owned program at any moment the call names it gets nothing changed there, and
// a mode that does change loses its setuid and setgid bits.
TEST_F(PosixFilesTest, AModeChangedByPathIsTheEntrysOwnAndCarriesNoSetuid) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("victim"), Bytes("a program of root's"))), 0);
  ASSERT_EQ(::chmod(At("victim").c_str(), 0555), 0);
  // The attacker reaches a folder of its own inside the test's.
  ASSERT_EQ(::chmod(target_->Root().c_str(), 0755), 0);
  const std::string folder = At("shared");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(testing_support::GiveToAttacker(folder));
  testing_support::Attacker attacker;
  int run = 0;
  int swapped = 0;
  testing_support::ForEachSwapMoment([&](testing_support::SwapMoment moment) {
    SCOPED_TRACE("exchanged before watched call " + std::to_string(moment.at) + (moment.oneCall ? ", one call" : ""));
    const std::string name = "own" + std::to_string(run++);
    const std::string file = folder + "/" + name;
    EXPECT_EQ(ErrorOf(files().WriteAllAtomic(file, Bytes("x"))), 0);
    EXPECT_EQ(::chmod(file.c_str(), 06555), 0);
    EXPECT_EQ(::symlink(At("victim").c_str(), (file + "~").c_str()), 0);
    EXPECT_TRUE(testing_support::GiveToAttacker(file + "~"));
    const auto raced = testing_support::RunRaced(
        attacker,
        [&] {
          (void)files().SetAttributes(file, 0);
          return std::string();
        },
        file, file + "~", name, moment);
    EXPECT_TRUE(raced.completed);
    if (raced.swapped) ++swapped;
    EXPECT_EQ(ModeOf(At("victim")), 0555u);
    // The file itself, under either name now, is as it was (the call met the link) or
    // writable without both bits: never anything in between.
    const std::string real = ModeOf(file) == 0777u ? file + "~" : file;
    EXPECT_TRUE(ModeOf(real) == 06555u || ModeOf(real) == 0755u) << std::oct << ModeOf(real);
    return raced.reached && !HasFatalFailure();
  });
  EXPECT_GT(swapped, 0);
  // A mode left as it is keeps its bits: nothing was changed.
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("tool"), Bytes("x"))), 0);
  ASSERT_EQ(::chmod(At("tool").c_str(), 04755), 0);
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("tool"), 0)), 0);
  EXPECT_EQ(ModeOf(At("tool")), 04755u);
}

TEST_F(PosixFilesTest, AtomicReplaceKeepsThePermissionsOfTheReplacedFile) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("old"))), 0);
  ASSERT_EQ(::chmod(At("db").c_str(), 0640), 0);
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("new"))), 0);
  EXPECT_EQ(ModeOf(At("db")), 0640u);
  // But not setuid or setgid: the new file is this program's, whoever's the old one was.
  ASSERT_EQ(::chmod(At("db").c_str(), 06755), 0);
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("newer"))), 0);
  EXPECT_EQ(ModeOf(At("db")), 0755u);
}

TEST_F(PosixFilesTest, FifoIsRefusedRatherThanWaitedOn) {
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(ErrorOf(files().ReadAll(At("pipe"))), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(files().ReadAt(At("pipe"), 0, buffer)), errc::PathFileAccessError);
  EXPECT_EQ(files().FileSize(At("pipe")), std::nullopt);
}

TEST_F(PosixFilesTest, LinkToAFileIsAnEntryOfItsOwnThatReadsItsTarget) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("target"), Bytes("target"))), 0);
  ASSERT_EQ(::symlink(At("target").c_str(), At("link").c_str()), 0);
  EXPECT_EQ(files().GetAttributes(At("link")), attr::ReparsePoint);
  EXPECT_EQ(Text(files().ReadAll(At("link")).value()), "target");
  EXPECT_EQ(files().FileSize(At("link")), 6u);
  // Refusing an existing target covers links too, even dangling ones.
  ASSERT_EQ(::symlink(At("gone").c_str(), At("dangling").c_str()), 0);
  EXPECT_EQ(ErrorOf(files().Rename(At("target"), At("dangling"))), errc::FileAlreadyExists);
  EXPECT_TRUE(files().Exists(At("dangling")));
  EXPECT_FALSE(files().IsDirectory(At("dangling")));
  EXPECT_EQ(ErrorOf(files().SetAttributes(At("link"), attr::ReadOnly)), errc::PathFileAccessError);
}

TEST_F(PosixFilesTest, OnlyRegularFilesAreEverReplacedOrAppendedTo) {
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", At("null").c_str()), 0);
  const bool device = ::mknod(At("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // root only
  for (const char* name : {"pipe", "null", "device"}) {
    if (std::string(name) == "device" && !device) continue;
    SCOPED_TRACE(name);
    struct stat before {};
    ASSERT_EQ(::lstat(At(name).c_str(), &before), 0);
    EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At(name), Bytes("x"))), errc::PathFileAccessError);
    EXPECT_EQ(ErrorOf(files().Append(At(name), Bytes("x"))), errc::PathFileAccessError);
    struct stat after {};
    ASSERT_EQ(::lstat(At(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// Root writes every file; the read-only mark and this program's own write permission
// still keep a file from being replaced through its writable folder.
TEST_F(PosixFilesTest, AFileThisProgramMayNotWriteIsNotReplaced) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("old"))), 0);
  ASSERT_EQ(::chmod(At("db").c_str(), 0444), 0);
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("new"))), errc::PermissionDenied);
  EXPECT_EQ(Text(files().ReadAll(At("db")).value()), "old");
  if (::geteuid() != 0) {
    // Writable for its owner, but not for this program.
    ASSERT_EQ(::chmod(At("db").c_str(), 0644), 0);
    if (::chown(At("db").c_str(), 0, 0) == 0) {
      EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("new"))), errc::PermissionDenied);
    }
  }
}

TEST_F(PosixFilesTest, OnlyFilesOfThisAccountOrRootHaveATrustedOwner) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("mine"), Bytes("x"))), 0);
  auto folder = files().OpenFolder(target_->Root());
  ASSERT_TRUE(folder.ok());
  auto mine = (*folder)->OpenFile("mine");
  ASSERT_TRUE(mine.ok());
  EXPECT_TRUE((*mine)->OwnedByUsOrAdministrators());
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
  // "nobody" on Debian; any id that is neither ours nor root's will do.
  constexpr uid_t kOtherAccount = 65534;
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("theirs"), Bytes("x"))), 0);
  ASSERT_EQ(::chown(At("theirs").c_str(), kOtherAccount, kOtherAccount), 0);
  auto theirs = (*folder)->OpenFile("theirs");
  ASSERT_TRUE(theirs.ok());
  EXPECT_FALSE((*theirs)->OwnedByUsOrAdministrators());
}

// A mapped page that its file no longer reaches ends the reader (SIGBUS). So a file
// that another account could cut short while the program runs is read, not mapped:
// cutting it leaves the view whole.
TEST_F(PosixFilesTest, AFileAnotherAccountMayWriteIsReadNotMapped) {
  const std::string content(3 * 4096 + 17, 'k');
  struct Case {
    std::string name;
    mode_t mode;
    bool otherOwner;
  };
  std::vector<Case> cases = {{"group-writable", 0660, false}, {"world-writable", 0606, false}};
  if (::geteuid() == 0) cases.push_back({"another-owner", 0600, true});
  for (const Case& c : cases) {
    ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At(c.name), Bytes(content))), 0);
    ASSERT_EQ(::chmod(At(c.name).c_str(), c.mode), 0) << c.name;
    // "nobody" on Debian; any id that is neither ours nor root's will do.
    if (c.otherOwner) {
      ASSERT_EQ(::chown(At(c.name).c_str(), 65534, 65534), 0) << c.name;
    }
    auto file = OpenFileAt(files(), At(c.name));
    ASSERT_TRUE(file.ok()) << c.name;
    auto view = (*file)->Map();
    ASSERT_TRUE(view.ok()) << c.name;
    ASSERT_EQ(::truncate(At(c.name).c_str(), 0), 0) << c.name;
    const auto bytes = (*view)->Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << c.name;
  }
}

TEST_F(PosixFilesTest, ALockWaitsForTheHolderToLetGo) {
  auto held = files().LockFile(At("db.lock"));
  ASSERT_TRUE(held.ok());
  std::atomic<bool> released{false};
  std::atomic<bool> sawRelease{false};
  std::thread waiter([&] {
    auto platform = CreateNativePlatform();
    auto lock = platform->files().LockFile(At("db.lock"));
    sawRelease = lock.ok() && released.load();
  });
  // Give the waiter time to reach its lock; it must not get it before the release.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released = true;
  held->reset();
  waiter.join();
  EXPECT_TRUE(sawRelease.load());
}

}  // namespace
}  // namespace platform::contract
