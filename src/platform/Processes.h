// Running processes: the process walk, a process's main executable, and ending one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Error.h"

namespace platform {

/// One entry of the process walk, with the facts a Toolhelp process record gives.
struct ProcessEntry {
  uint32_t id = 0;
  uint32_t parentId = 0;
  uint32_t threadCount = 0;
  /// The scheduling base priority, in Windows' scale (4 idle, 6 below normal,
  /// 8 normal, 10 above normal, 13 high, 24 real time).
  int32_t basePriority = 8;
  /// The executable's file name without its folder ("notepad.exe"), UTF-8.
  std::string exeName;
  friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

/// Failures are base::Error values: 53 for a process that does not exist (or has
/// ended), 70 when access is refused, 75 for anything else.
class Processes {
 public:
  virtual ~Processes() = default;

  /// Every running process, in the system's order. Fails only when the system gives
  /// no list at all; a process that ends while the list is made is left out.
  virtual base::Expected<std::vector<ProcessEntry>> Snapshot() = 0;

  /// The full path of the process's main executable, UTF-8. Fails when the process
  /// is gone or access is refused; on Linux also for kernel threads, which have none.
  virtual base::Expected<std::string> MainExecutablePath(uint32_t id) = 0;

  /// Opens the process for termination, ends it with `exitCode` and releases it.
  /// Waits (up to five seconds) until the process has ended, so that its executable
  /// is no longer held when this returns. A refusal (access, a process that is already
  /// gone) is an Error. On Linux the exit code cannot be chosen: the process is killed
  /// with SIGKILL.
  virtual base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) = 0;

  /// The id of the calling process, which callers take care not to end.
  virtual uint32_t CurrentProcessId() = 0;
};

}  // namespace platform
