// An event log in memory.
#include "platform/fake/FakeEventLog.h"

namespace platform::fake {

bool FakeEventLog::Write(const LogEntry& entry) {
  if (refusing) return false;
  entries.push_back(entry);
  return true;
}

}  // namespace platform::fake
