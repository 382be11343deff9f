// The quarantine panel's questions and boxes, and the boxes that stand for each
// outcome of the quarantine store.
#pragma once

#include <string_view>
#include <vector>

#include "quarantine/engine/QuarantineStore.h"
#include "views/Notice.h"
#include "views/ProductSettings.h"

namespace app {

using views::Notice;
using views::NoticeIcon;

/// The quarantine file list's pattern.
inline constexpr std::string_view kItemPattern = "*.zeq";

// Questions the panel asks before acting (Yes/No, question icon).
inline const Notice kRestoreQuestion{"确认要还原这个文件?", "/警告", NoticeIcon::Question};
inline const Notice kDeleteAllQuestion{"确认需要清除全部目标?", "/警告", NoticeIcon::Question};

// Boxes.
inline const Notice kNoSelectionNotice{"文件没有找到或者没有选择文件.", "文件隔离", NoticeIcon::Exclamation};
inline const Notice kAllDeletedNotice{"所有对象已经清除.", "文件隔离", NoticeIcon::Information};
inline const Notice kNotAnItemNotice{"无法还原: 这不是隔离文件。", "错误", NoticeIcon::Error};
inline const Notice kContainerMissingNotice{"病毒标识错误 !", "错误", NoticeIcon::None};
inline const Notice kCannotDeleteNotice{"File can't be deleted!", "Error Detected !", NoticeIcon::Error};
inline const Notice kQuarantineFailedNotice{"病毒标识失败 !", "", NoticeIcon::None};
inline const Notice kQuarantinedNotice{" 病毒已成功移动到隔离目录！ ", views::settings::kAppTitle,
                                       NoticeIcon::Information};

/// "还原失败: " and the decoding failure's text.
Notice RestoreFailedNotice(std::string_view failureText);
/// "有 N 个文件无法删除。": delete all left N items behind.
Notice SurvivorsNotice(size_t survivors);
/// The restored file took a free name because its own name was taken.
Notice RestoredAsNotice(std::string_view restoredName);

/// A copy is in quarantine as `item`, but the original could not be removed.
Notice CopiedOriginalKeptNotice(std::string_view item, std::string_view reason);
/// What is at the file's place is no longer the file that was matched; nothing taken.
Notice NotTheMatchedFileNotice(std::string_view reason);

/// The box after quarantining a file: success, "病毒标识失败 !", or one of the two above.
Notice NoticeOf(const quarantine::QuarantineOutcome& outcome);
/// The boxes after a restore, in order: none on a plain success; the free name taken,
/// then the kept item's box; or the failure's box.
std::vector<Notice> NoticesOf(const quarantine::RestoreOutcome& outcome);
/// The boxes after deleting one item: none when it is gone.
std::vector<Notice> NoticesOf(quarantine::DeleteStatus status);
/// The quarantine folder could not be listed: nothing was deleted.
Notice ListFailedNotice(std::string_view reason);
/// The box after delete all.
Notice NoticeOf(const quarantine::DeleteAllOutcome& outcome);

}  // namespace app
