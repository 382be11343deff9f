// The fixed texts of the quarantine panel, its boxes and its log entries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quarantine/Notice.h"

namespace quarantine {

// The panel's captions.
inline constexpr std::string_view kPanelHeading = "病毒隔离";            // Label18
inline constexpr std::string_view kListHeading = "隔离病毒状态";         // lblviri
inline constexpr std::string_view kPanelHint = "选择一个或多个文件进行删除或从隔离中还原[ 隔离文件 ]";  // Label27
inline constexpr std::string_view kDeleteSelectedCaption = "删除所选";  // Abutton6
inline constexpr std::string_view kDeleteAllCaption = "删除全部";       // Abutton7
inline constexpr std::string_view kRestoreCaption = "还原";             // Abutton9
inline constexpr std::string_view kBackCaption = "返回主界面";          // Abutton8
/// The file list's pattern.
inline constexpr std::string_view kItemPattern = "*.zeq";

// Log entries; each is followed by the item's file name.
inline constexpr std::string_view kRestoreLogEntry = "从隔离目录中还原  ";
inline constexpr std::string_view kDeleteLogEntry = "从隔离目录中清除   ";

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
inline const Notice kQuarantinedNotice{" 病毒已成功移动到隔离目录！ ", "Kestrix", NoticeIcon::Information};

/// "还原失败: " and the decoding failure's text.
Notice RestoreFailedNotice(std::string_view failureText);
/// "有 N 个文件无法删除。": delete all left N items behind.
Notice SurvivorsNotice(size_t survivors);
/// The restored file took a free name because its own name was taken.
Notice RestoredAsNotice(std::string_view restoredName);

}  // namespace quarantine
