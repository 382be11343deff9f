// The process manager's list: one row of twelve display texts per running program,
// with the owners, priorities and paths it is made from.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "processes/engine/ImageFacts.h"
#include "processes/engine/ModFilePath.h"

namespace processes {

/// The list's columns, in their order.
enum Column : int {
  kColName = 0,
  kColPath,
  kColUser,
  kColDescription,
  kColSize,
  kColId,
  kColBasePriority,
  kColThreads,
  kColAttributes,
  kColPriority,
  kColFingerprint,
  kColMemory,
  kColumnCount,
};

struct ColumnSpec {
  std::string_view header;
  /// In 1/1440 inch.
  int widthTwips;
  bool rightAligned;
};

inline constexpr std::array<ColumnSpec, kColumnCount> kProcessColumns = {{
    {"进程名称", 2000, false},
    {"目录", 4000, false},
    {"用户名", 2000, false},
    {"描述", 3900, false},
    {"大小", 800, true},
    {"进程标识符", 1000, true},
    {"Base P", 800, true},
    {"线程", 800, true},
    {"属性", 1000, true},
    {"优先权", 1000, true},
    {"校验", 3500, true},
    {"内存使用", 1000, true},
}};

/// One listed process.
struct ProcessRow {
  uint32_t id = 0;
  /// The normalised path of its executable (also the "目录" cell).
  std::string path;
  /// The texts of the columns, in kProcessColumns' order.
  std::array<std::string, kColumnCount> cells;
};

/// A module path as the system may give it, as an ordinary path: "\??\" and "\\?\"
/// removed, "\SystemRoot\" and "%systemroot%" (any letter case) replaced by
/// `windowsFolder` and "\", and doubled backslashes made single, except the two
/// that open a network path.
std::string NormalizeProcessPath(std::string_view text, std::string_view windowsFolder);

/// The owner of each process: domain + "\" + account name, keyed by process id. A
/// process listed twice keeps its first owner; an account that cannot be named gives
/// "\" alone. Empty when the system gives no list.
std::map<uint32_t, std::string> CollectProcessOwners(platform::Processes& processes);

/// domain + "\" + account name of a security id; "\" alone when it names no account.
std::string LookupSidName(platform::Processes& processes, std::string_view securityId);

/// "Normal", "Idle", "High" or "Realtime" for those classes; "N/A" for any other
/// (below and above normal included) and for none.
std::string PriorityClassName(std::optional<uint32_t> priorityClass);
/// PriorityClassName of the process's class; "N/A" when it cannot be opened.
std::string GetPriorityClassName(platform::Processes& processes, uint32_t processId);

/// A whole number with its thousands grouped by commas, as the pattern "###,###"
/// shows it: "1,234,567"; 0 shows no digit at all ("").
std::string GroupedThousands(uint64_t value);
/// The "大小" cell: whole KB (rounded down) and " KB"; empty when the size is unknown.
std::string FileSizeCell(std::optional<uint64_t> bytes);
/// The "内存使用" cell from a working-set text: whole KB grouped, then " KB" (" KB"
/// alone below 1024 bytes); empty when the text is no number ("N/A").
std::string MemoryCell(std::string_view workingSetText);

/// Builds the rows of the running programs in the order of the process walk. For
/// each record `keepGoing` runs first (it lets pending events run); when it says
/// false the build stops. A process whose executable's path cannot be read is not
/// listed. Each row is handed to `onRow` as soon as it is made. The facts of each
/// executable's content are read once for all the processes that run it, and kept in
/// `images` for the next list (see ImageFactsCache). False when the walk could not be
/// taken or was stopped.
bool BuildProcessRows(platform::Platform& platform, const std::function<bool()>& keepGoing,
                      const std::function<void(ProcessRow)>& onRow, ImageFactsCache& images);
/// The same, the facts kept for this list only.
bool BuildProcessRows(platform::Platform& platform, const std::function<bool()>& keepGoing,
                      const std::function<void(ProcessRow)>& onRow);
/// Every row at once.
std::vector<ProcessRow> ListProcessRows(platform::Platform& platform, ImageFactsCache& images);
std::vector<ProcessRow> ListProcessRows(platform::Platform& platform);

}  // namespace processes
