// The events a program gave the fake platform's event log, one line each, for tests of
// the windows that write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/EventLog.h"

namespace testing_support {

/// The value of the entry's field `name`; "" when it has none.
inline std::string FieldOf(const platform::LogEntry& entry, std::string_view name) {
  for (const auto& [field, value] : entry.fields) {
    if (field == name) return value;
  }
  return {};
}

/// Each entry as "id name | path | threat | item | outcome | pid".
inline std::vector<std::string> LoggedEvents(const std::vector<platform::LogEntry>& entries) {
  std::vector<std::string> lines;
  for (const platform::LogEntry& entry : entries) {
    lines.push_back(std::to_string(entry.eventId) + " " + entry.name + " | " + FieldOf(entry, "path") + " | " +
                    FieldOf(entry, "threat") + " | " + FieldOf(entry, "item") + " | " + FieldOf(entry, "outcome") +
                    " | " + FieldOf(entry, "pid"));
  }
  return lines;
}

}  // namespace testing_support
