// An event log in memory: tests read back what the program logged.
#pragma once

#include <vector>

#include "platform/EventLog.h"

namespace platform::fake {

class FakeEventLog final : public platform::EventLog {
 public:
  /// Keeps the entry, or takes nothing while `refusing` (a log that is down).
  bool Write(const LogEntry& entry) override;

  std::vector<LogEntry> entries;
  bool refusing = false;
};

}  // namespace platform::fake
