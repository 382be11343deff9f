// The registry panel's texts and boxes, and the ones that stand for the repair's,
// the tweaks' and autorun removal's outcomes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "repair/engine/AutorunRemoval.h"
#include "repair/engine/PolicyTweaks.h"
#include "repair/engine/RegistryRepair.h"
#include "views/Notice.h"
#include "views/ProductSettings.h"

namespace app {

inline const views::Notice kRepairQuestion{"确认需要修复注册表 ?", views::settings::kAppTitle,
                                           views::NoticeIcon::Exclamation};
inline constexpr std::string_view kRepairWaitText = "请稍候一些时间...";
inline constexpr std::string_view kRepairDoneText = "已使用vuru修复注册表！";
inline constexpr std::string_view kApplyCaption = "应用";
inline constexpr std::string_view kUnchangedCaption = "未作改变";

/// LblFixed after a repair: the success text, or how many steps were refused.
std::string RepairStatusText(const repair::RepairReport& report);
/// The box after applying the tweaks; none when every write was made.
std::optional<views::Notice> TweakRefusalNotice(const repair::TweakReport& report);
/// The box after autorun removal: done, or which drives still hold the file.
views::Notice AutorunNotice(std::span<const repair::AutorunResult> results);

}  // namespace app
