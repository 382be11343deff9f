// The registry repair's 105 steps: what malware changes, and what each step puts back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace repair {

enum class RepairOp { SetText, SetNumber, DeleteValue, DeleteKey };

/// Where a text step's data comes from.
enum class RepairData { Fixed, UserName, ComputerName, HomePage };

struct RepairStep {
  platform::Hive hive;
  std::string_view path;
  std::string_view value;  ///< "" for the key's default value (and for DeleteKey)
  RepairOp op;
  std::string_view text;  ///< SetText with RepairData::Fixed
  uint32_t number = 0;    ///< SetNumber
  RepairData data = RepairData::Fixed;
};

/// The browser's factory home page is on this server (a setting of the product).
inline constexpr std::string_view kHomePageHost = "http://www.microsoft.com/";
/// The factory home page's path and query; the braces are stored as they stand.
inline constexpr std::string_view kHomePagePath =
    "isapi/redir.dll?prd={SUB_PRD}&clcid={SUB_CLSID}&pver={SUB_PVER}&ar=home";
std::string HomePageAddress();

/// The steps in the order they run. Step numbers are index + 1.
extern const std::array<RepairStep, 105> kRepairSteps;

}  // namespace repair
