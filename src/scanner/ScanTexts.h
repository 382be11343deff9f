// The scan panel's fixed texts and the formats of its live labels and result rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/OleDate.h"
#include "platform/System.h"

namespace scanner {

inline constexpr std::string_view kScanCaption = "扫描";        ///< Command2 while idle
inline constexpr std::string_view kStopCaption = "停止";        ///< Command2 while a scan runs
inline constexpr std::string_view kBoxCaption = "Kestrix";
inline constexpr std::string_view kEmptyPathText = "路径未找到！ !";  ///< error icon
inline constexpr std::string_view kScanDoneText = "病毒扫描完成 !";   ///< information icon
inline constexpr std::string_view kBrowseTitle = "选择路径 / 目录执行扫描 :";
inline constexpr std::string_view kDetectedReport = "Detected";  ///< the row's "报告" column

/// Label59 while scanning: "120 [ 7 ]".
std::string CountsText(uint64_t objects, uint64_t folders);

/// lblVir: the number of result rows and " 病毒" ("3 病毒").
std::string ThreatCountText(uint64_t rows);

/// The "日期/时间" column: the abbreviated weekday in the system locale, ", ", day and
/// month with two digits and the four-digit year joined by the locale's date
/// separator, a blank, and the 24-hour time with two digits each:
/// "周一, 15/01/2024 09:30:00".
std::string DetectionTimeText(platform::System& system, const base::DateTime& when);

/// The "大小 [ 字节]" column: bytes / 1024 brought to the nearest hundredth with halves
/// going up, in the shortest decimal form, then " KB" (1536 → "1.5 KB", 10 → "0.01 KB").
std::string SizeText(uint64_t bytes);

}  // namespace scanner
