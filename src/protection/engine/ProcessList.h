// A snapshot of the running processes: each one's id and main executable's path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "platform/Processes.h"

namespace protection {

/// The processes whose main executable can be read, in the order of the system's id
/// list; pid 0 never. An empty list still answers for its one blank slot, index 0 (an
/// empty path, id 0).
class ProcessList {
 public:
  /// Takes a first snapshot at once. `yield` runs once per process while a snapshot
  /// is taken (the user interface stays served).
  explicit ProcessList(platform::Processes& processes, std::function<void()> yield = {});

  /// Takes a fresh snapshot. When the system gives no id list the snapshot is empty.
  void CheckProcesses();
  /// Empties the list.
  void clearProcesses() { entries_.clear(); }

  int32_t processCount() const { return static_cast<int32_t>(entries_.size()); }
  /// The entry's main executable path, at full length. Fails, origin "ProcessName",
  /// for an index outside 0 to the last slot.
  base::Expected<std::string> ProcessName(int32_t index) const;
  /// The entry's process id (not a handle). Fails, origin "ProcessHandle", likewise.
  base::Expected<int32_t> ProcessHandle(int32_t index) const;

  /// Raised for each entry as it is added: its path, id and index.
  std::function<void(const std::string& path, uint32_t id, int32_t index)> FoundProcess;

 private:
  struct Entry {
    uint32_t id = 0;
    std::string path;
  };
  base::Expected<const Entry*> At(int32_t index, const char* origin) const;

  platform::Processes& processes_;
  std::function<void()> yield_;
  std::vector<Entry> entries_;
};

}  // namespace protection
