// Autorun removal: deletes autorun.inf from the root of every drive, read-only marks
// worms set to resist deletion notwithstanding, and says which drives still hold one.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/Error.h"
#include "platform/Files.h"

namespace repair {

enum class AutorunOutcome {
  Removed,      ///< the file was deleted
  NotThere,     ///< the root holds no autorun.inf
  Unavailable,  ///< the drive cannot be read (no media, not ready, gone)
  Folder,       ///< a folder of that name, left alone (it keeps worms from making the file)
  Survived,     ///< the file is still there: a link (never followed), locked, or refused
};

struct AutorunResult {
  std::string root;
  std::string path;  ///< the root joined with "autorun.inf"
  AutorunOutcome outcome = AutorunOutcome::NotThere;
  base::Error error;  ///< what kept a survivor
};

/// The file name sought in each root.
inline constexpr std::string_view kAutorunName = "autorun.inf";

/// Deletes autorun.inf from each root in order; `beforeEach` runs before each drive
/// (the window keeps painting while slow drives answer). A read-only, hidden or
/// system file is removed too; one that survives keeps its marks. The file is opened
/// once in its root without following a link and removed through that handle, so a
/// link swapped in meanwhile is never followed and nothing else is changed.
std::vector<AutorunResult> RemoveAutorunFiles(platform::Files& files, std::span<const std::string> roots,
                                              const std::function<void()>& beforeEach = {});

/// The roots whose autorun.inf survived.
std::vector<std::string> SurvivingRoots(std::span<const AutorunResult> results);

}  // namespace repair
