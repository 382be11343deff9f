// The scan panel's fixed texts and the formats of its live labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "views/ProductSettings.h"

namespace app {

inline constexpr std::string_view kScanCaption = "扫描";  ///< Command2 while idle
inline constexpr std::string_view kStopCaption = "停止";  ///< Command2 while a scan runs
inline constexpr std::string_view kBoxCaption = views::settings::kAppTitle;
inline constexpr std::string_view kEmptyPathText = "路径未找到！ !";  ///< error icon
inline constexpr std::string_view kScanDoneText = "病毒扫描完成 !";   ///< information icon
inline constexpr std::string_view kBrowseTitle = "选择路径 / 目录执行扫描 :";
inline constexpr std::string_view kDetectedReport = "Detected";  ///< the row's "报告" column

/// Label59 while scanning: "120 [ 7 ]".
std::string CountsText(uint64_t objects, uint64_t folders);

/// lblVir: the number of result rows and " 病毒" ("3 病毒").
std::string ThreatCountText(uint64_t rows);

}  // namespace app
