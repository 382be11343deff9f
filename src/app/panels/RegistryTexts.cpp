// The registry panel's outcome texts and boxes.
#include "app/panels/RegistryTexts.h"

namespace app {

// Turns the engine's reports into what the panel shows: each function counts or collects what was
// not done, gives the plain success result when there is nothing, and otherwise names the number
// or the drives.
std::string RepairStatusText(const repair::RepairReport& report) {
  const int notDone = report.NotDone();
  if (notDone == 0) return std::string(kRepairDoneText);
  return "修复完成，但有 " + std::to_string(notDone) + " 项被拒绝（需要管理员权限）。";
}

// Refused and failed writes are added into one number: 2 refused and 1 failed show as 3.
std::optional<views::Notice> TweakRefusalNotice(const repair::TweakReport& report) {
  const int notDone = report.refused + report.failed;
  if (notDone == 0) return std::nullopt;
  return views::Notice{"设置已应用，但有 " + std::to_string(notDone) + " 项被拒绝（需要管理员权限）。",
                       views::settings::kAppTitle, views::NoticeIcon::Exclamation};
}

views::Notice AutorunNotice(std::span<const repair::AutorunResult> results) {
  const auto survivors = repair::SurvivingRoots(results);
  if (survivors.empty()) {
    return {"Autorun.inf 已经从所选驱动器中删除.", views::settings::kAppTitle, views::NoticeIcon::Information};
  }
  std::string drives;
  // The space goes before each root but the first.
  for (const std::string& root : survivors) drives += (drives.empty() ? "" : " ") + root;
  return {"以下驱动器中的 Autorun.inf 无法删除: " + drives, views::settings::kAppTitle, views::NoticeIcon::Exclamation};
}

}  // namespace app
