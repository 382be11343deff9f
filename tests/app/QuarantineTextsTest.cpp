// The boxes the quarantine panel shows for each outcome of the quarantine store.
#include "app/panels/QuarantineTexts.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using quarantine::DeleteStatus;
using quarantine::QuarantineStatus;
using quarantine::RestoreOutcome;
using quarantine::RestoreStatus;

// Feeds hand-built results of restoring, deleting and quarantining to NoticesOf and NoticeOf and
// compares the notices that come back, so neither a panel nor a store runs here. NoticesOf answers
// with a list, which may be empty or hold two boxes in the order they are shown. NoticeOf answers
// with exactly one box.
TEST(QuarantineTextsTest, RestoreOutcomesGiveTheirBoxesInOrder) {
  struct Case {
    const char* what;
    RestoreOutcome outcome;
    std::vector<Notice> boxes;
  };
  // The outcome's fields go by position: status, restored name, whether a free name was taken,
  // whether the item was kept, error text. With both flags set two boxes are due, the new name
  // first and the failed deletion second.
  const Case cases[] = {
      {"plain success", {RestoreStatus::Restored, "tool.exe.exe", false, false, ""}, {}},
      {"free name taken",
       {RestoreStatus::Restored, "tool.exe (2).exe", true, false, ""},
       {Notice{"同名文件已存在，已还原为: tool.exe (2).exe", "文件隔离", NoticeIcon::Information}}},
      {"free name taken, item kept",
       {RestoreStatus::Restored, "tool.exe (2).exe", true, true, ""},
       {RestoredAsNotice("tool.exe (2).exe"), kCannotDeleteNotice}},
      {"not an item", {RestoreStatus::NotAnItem, "", false, false, ""}, {kNotAnItemNotice}},
      {"container missing", {RestoreStatus::ContainerMissing, "", false, false, ""}, {kContainerMissingNotice}},
      {"decode failed",
       {RestoreStatus::Failed, "", false, false, "The data either is not Huffman encoded"},
       {Notice{"还原失败: The data either is not Huffman encoded", "错误", NoticeIcon::Error}}},
  };
  for (const Case& c : cases) EXPECT_EQ(NoticesOf(c.outcome), c.boxes) << c.what;
}

TEST(QuarantineTextsTest, DeleteAndQuarantineOutcomes) {
  EXPECT_TRUE(NoticesOf(DeleteStatus::Deleted).empty());
  EXPECT_EQ(NoticesOf(DeleteStatus::Kept), (std::vector<Notice>{kCannotDeleteNotice}));
  EXPECT_EQ(NoticesOf(DeleteStatus::NotAnItem), (std::vector<Notice>{kNoSelectionNotice}));
  // The number counts the files that could not be deleted: 0 gives the fixed box, 1 is written
  // into the text.
  EXPECT_EQ(NoticeOf(quarantine::DeleteAllOutcome{0}), kAllDeletedNotice);
  EXPECT_EQ(NoticeOf(quarantine::DeleteAllOutcome{1}),
            (Notice{"有 1 个文件无法删除。", "文件隔离", NoticeIcon::Error}));
  // The count is 0 here too, yet the error must win over the box saying all were deleted.
  EXPECT_EQ(NoticeOf(quarantine::DeleteAllOutcome{0, base::Error::Runtime(base::errc::PermissionDenied)}),
            (Notice{"无法读取隔离目录: Permission denied", "文件隔离", NoticeIcon::Error}));
  EXPECT_EQ(NoticeOf(quarantine::QuarantineOutcome{QuarantineStatus::Quarantined, "a.exe.exe.zeq"}),
            kQuarantinedNotice);
  EXPECT_EQ(NoticeOf(quarantine::QuarantineOutcome{QuarantineStatus::Failed, ""}), kQuarantineFailedNotice);
  // A reason given with Failed is not shown: the box is the same as without one.
  EXPECT_EQ(NoticeOf(quarantine::QuarantineOutcome{QuarantineStatus::Failed, "", "Permission denied"}),
            kQuarantineFailedNotice);
  // The copy exists although the original stayed, so the text has to carry both the container's
  // name and the reason.
  EXPECT_EQ(
      NoticeOf(
          quarantine::QuarantineOutcome{QuarantineStatus::CopiedOriginalKept, "a.exe.exe.zeq", "Permission denied"}),
      (Notice{"已复制到隔离目录 (a.exe.exe.zeq)，但原文件无法删除: Permission denied", "错误", NoticeIcon::Error}));
  EXPECT_EQ(NoticeOf(quarantine::QuarantineOutcome{QuarantineStatus::NotTheMatchedFile, "", "its content changed"}),
            (Notice{"未隔离: 该位置已不是扫描时发现的文件 (its content changed)", "错误", NoticeIcon::Error}));
}

}  // namespace
}  // namespace app
