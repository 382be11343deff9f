// The texts of a detection's result row: its date/time and size columns.
#pragma once

#include <cstdint>
#include <string>

#include "base/OleDate.h"
#include "platform/System.h"

namespace scanner {

/// The "日期/时间" column: the abbreviated weekday in the system locale, ", ", day and
/// month with two digits and the four-digit year joined by the locale's date
/// separator, a blank, and the 24-hour time with two digits each:
/// "周一, 15/01/2024 09:30:00".
std::string DetectionTimeText(platform::System& system, const base::DateTime& when);

/// The "大小 [ 字节]" column: bytes / 1024 brought to the nearest hundredth with halves
/// going up, in the shortest decimal form, then " KB" (1536 → "1.5 KB", 10 → "0.01 KB").
std::string SizeText(uint64_t bytes);

}  // namespace scanner
