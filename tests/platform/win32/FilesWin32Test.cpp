// What the win32 files add to the contract: the Windows-only marks, the UTF-8 boundary
// and the refusal of devices.
#include <string>

#include <gtest/gtest.h>

#include "../ContractTarget.h"

namespace platform::contract {
namespace {

namespace errc = base::errc;

class Win32FilesTest : public ::testing::Test {
 protected:
  std::string At(std::string_view name) { return JoinPath(files(), target_->Root(), name); }
  Files& files() { return target_->platform().files(); }
  std::unique_ptr<Target> target_ = MakeNativeTarget();
};

TEST_F(Win32FilesTest, HiddenAndSystemRoundTripAndSurviveAnAtomicReplace) {
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("autorun.inf"), Bytes("[autorun]"))), 0);
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("autorun.inf"), attr::Hidden | attr::System)), 0);
  const uint32_t marks = attr::Hidden | attr::System | attr::ReadOnly;
  EXPECT_EQ(files().GetAttributes(At("autorun.inf")).value_or(0) & marks, attr::Hidden | attr::System);
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("autorun.inf"), Bytes("[autorun]\r\nopen=x.exe"))), 0);
  EXPECT_EQ(files().GetAttributes(At("autorun.inf")).value_or(0) & marks, attr::Hidden | attr::System);
  auto listed = files().ListFolder(target_->Root());
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].attributes & marks, attr::Hidden | attr::System);
}

TEST_F(Win32FilesTest, ForwardSlashesWork) {
  ASSERT_EQ(ErrorOf(files().CreateFolder(At("Log"))), 0);
  std::string slashed = At("Log") + "/ZEQ_log.txt";
  ASSERT_EQ(ErrorOf(files().Append(slashed, Bytes("line"))), 0);
  EXPECT_EQ(Text(files().ReadAll(At("Log") + "\\ZEQ_log.txt").value()), "line");
}

TEST_F(Win32FilesTest, InvalidUtf8IsABadFileNameNotAnotherFile) {
  EXPECT_EQ(ErrorOf(files().ReadAll(At("bad\xFF.txt"))), errc::BadFileNameOrNumber);
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("bad\xC0\x80.txt"), Bytes("x"))), errc::BadFileNameOrNumber);
  EXPECT_FALSE(files().Exists(At("bad\xFF.txt")));
}

TEST_F(Win32FilesTest, DevicesAreNotReadAsFiles) {
  EXPECT_EQ(ErrorOf(files().ReadAll("NUL")), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(files().ReadAll("\\\\.\\NUL")), errc::PathFileAccessError);
}

}  // namespace
}  // namespace platform::contract
