// A process table under the test's control.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Processes.h"

namespace platform::fake {

class FakeFiles;

/// Processes are added by the test and listed in the order of their ids (new ids
/// grow by 4 from 1000, as Windows hands them out). While a process runs, its
/// executable in the attached FakeFiles (if any, and if the file exists) is held
/// locked, as a running program's image is on Windows: it cannot be deleted,
/// replaced or read until every process running it has ended.
class FakeProcesses final : public platform::Processes {
 public:
  explicit FakeProcesses(FakeFiles* files = nullptr) : files_(files) {}
  ~FakeProcesses() override;
  FakeProcesses(const FakeProcesses&) = delete;
  FakeProcesses& operator=(const FakeProcesses&) = delete;

  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override { return currentId_; }

  // --- Scripting -------------------------------------------------------------------

  struct Options {
    uint32_t parentId = 0;
    uint32_t threadCount = 1;
    int32_t basePriority = 8;
    /// A protected process: its path cannot be read and it cannot be ended (70).
    bool accessDenied = false;
  };

  /// Starts a process running the executable at `exePath` (a full path; its name
  /// after the last '\\' or '/' is the walk's executable name) and returns its id.
  uint32_t Start(std::string_view exePath, const Options& options);
  uint32_t Start(std::string_view exePath) { return Start(exePath, Options{}); }
  /// The id CurrentProcessId reports (not added to the table by itself).
  void SetCurrentProcessId(uint32_t id) { currentId_ = id; }
  /// Makes Snapshot fail (75) until called again with false.
  void SetSnapshotFails(bool fails) { snapshotFails_ = fails; }

  bool IsRunning(uint32_t id) const { return running_.count(id) != 0; }
  /// The exit code a process was ended with; none while it runs or if it never existed.
  std::optional<uint32_t> ExitCodeOf(uint32_t id) const;
  /// Number of processes running.
  size_t RunningCount() const { return running_.size(); }

 private:
  struct Process {
    ProcessEntry entry;
    std::string path;
    bool accessDenied = false;
    bool holdsLock = false;
  };
  void ReleaseImage(const Process& ending);

  FakeFiles* files_;
  std::map<uint32_t, Process> running_;
  std::map<uint32_t, uint32_t> exitCodes_;
  uint32_t nextId_ = 1000;
  uint32_t currentId_ = 4;
  bool snapshotFails_ = false;
};

}  // namespace platform::fake
