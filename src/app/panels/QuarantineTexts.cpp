// The quarantine panel's boxes whose texts carry a value, and the boxes of each
// outcome.
#include "app/panels/QuarantineTexts.h"

#include <string>

namespace app {

// Turns the results of quarantine operations into the boxes to show. NoticeOf gives exactly one
// box, while NoticesOf gives a list that is empty when there is nothing to tell. Texts that carry
// a value are built by the small functions here, the others are constants. In each switch the
// failure status breaks out to the return behind it, so a status without a case of its own is also
// reported as a failure.
Notice RestoreFailedNotice(std::string_view failureText) {
  return Notice{"还原失败: " + std::string(failureText), "错误", NoticeIcon::Error};
}

Notice SurvivorsNotice(size_t survivors) {
  return Notice{"有 " + std::to_string(survivors) + " 个文件无法删除。", "文件隔离", NoticeIcon::Error};
}

Notice RestoredAsNotice(std::string_view restoredName) {
  return Notice{"同名文件已存在，已还原为: " + std::string(restoredName), "文件隔离", NoticeIcon::Information};
}

Notice CopiedOriginalKeptNotice(std::string_view item, std::string_view reason) {
  return Notice{"已复制到隔离目录 (" + std::string(item) + ")，但原文件无法删除: " + std::string(reason), "错误",
                NoticeIcon::Error};
}

Notice NotTheMatchedFileNotice(std::string_view reason) {
  return Notice{"未隔离: 该位置已不是扫描时发现的文件 (" + std::string(reason) + ")", "错误", NoticeIcon::Error};
}

Notice NoticeOf(const quarantine::QuarantineOutcome& outcome) {
  using quarantine::QuarantineStatus;
  switch (outcome.status) {
    case QuarantineStatus::Quarantined: return kQuarantinedNotice;
    case QuarantineStatus::CopiedOriginalKept: return CopiedOriginalKeptNotice(outcome.itemName, outcome.reason);
    case QuarantineStatus::NotTheMatchedFile: return NotTheMatchedFileNotice(outcome.reason);
    case QuarantineStatus::Failed: break;
  }
  return kQuarantineFailedNotice;
}

std::vector<Notice> NoticesOf(const quarantine::RestoreOutcome& outcome) {
  using quarantine::RestoreStatus;
  switch (outcome.status) {
    case RestoreStatus::Restored: {
      // A plain success leaves the list empty. The two conditions are independent, so a renamed
      // file whose item was also kept gives two boxes, the new name first.
      std::vector<Notice> notices;
      if (outcome.renamed) notices.push_back(RestoredAsNotice(outcome.restoredName));
      if (outcome.itemKept) notices.push_back(kCannotDeleteNotice);
      return notices;
    }
    case RestoreStatus::NotAnItem: return {kNotAnItemNotice};
    case RestoreStatus::ContainerMissing: return {kContainerMissingNotice};
    case RestoreStatus::Failed: break;
  }
  return {RestoreFailedNotice(outcome.failureText)};
}

std::vector<Notice> NoticesOf(quarantine::DeleteStatus status) {
  switch (status) {
    case quarantine::DeleteStatus::Deleted: return {};
    // Deleting something that is no quarantine item is answered like a missing selection, whereas
    // a restore has a box of its own for that case.
    case quarantine::DeleteStatus::NotAnItem: return {kNoSelectionNotice};
    case quarantine::DeleteStatus::Kept: break;
  }
  return {kCannotDeleteNotice};
}

Notice ListFailedNotice(std::string_view reason) {
  return Notice{"无法读取隔离目录: " + std::string(reason), "文件隔离", NoticeIcon::Error};
}

Notice NoticeOf(const quarantine::DeleteAllOutcome& outcome) {
  // Tested before the count: if the folder could not be listed, a count of 0 would otherwise be
  // announced as everything deleted.
  if (outcome.listFailure) return ListFailedNotice(outcome.listFailure->text);
  // Two survivors, for example, give "有 2 个文件无法删除。".
  return outcome.survivors == 0 ? kAllDeletedNotice : SurvivorsNotice(outcome.survivors);
}

}  // namespace app
