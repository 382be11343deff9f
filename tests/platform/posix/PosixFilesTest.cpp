// What the posix files add to the contract: attributes from modes and names, kept
// permissions, and files that are not regular files.
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "../ContractTarget.h"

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

TEST_F(PosixFilesTest, AtomicReplaceKeepsThePermissionsOfTheReplacedFile) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("old"))), 0);
  ASSERT_EQ(::chmod(At("db").c_str(), 0640), 0);
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("new"))), 0);
  EXPECT_EQ(ModeOf(At("db")), 0640u);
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

}  // namespace
}  // namespace platform::contract
