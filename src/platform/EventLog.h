// The system's own log of security events, where administrators collect them: the
// system log on Linux (RFC 5424 datagrams), the Application event log on Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// How serious an entry is: the syslog severity on Linux, the event type on Windows
/// (Error, Warning, and Information for Notice and Informational).
enum class LogSeverity { Error, Warning, Notice, Informational };

/// One entry, in the words of no system: every sink takes it as it is.
struct LogEntry {
  /// The event id of the Windows message table; also sent on Linux as a field.
  uint32_t eventId = 0;
  LogSeverity severity = LogSeverity::Informational;
  /// A short name of what happened ("found", "quarantined"): the syslog MSGID.
  std::string name;
  /// One readable line for people reading the log, without control characters.
  std::string text;
  /// The entry's data as name and value, always the same names in the same order for
  /// every entry: syslog structured data, and on Windows the insertion strings %1, %2…
  /// of the message table in this order. Values are UTF-8.
  std::vector<std::pair<std::string, std::string>> fields;
  /// The time it happened, RFC 3339 in UTC (syslog's TIMESTAMP).
  std::string time;
};

/// Where entries go. Writing never fails loudly and never blocks for long: a machine
/// without a log, or a log that refuses, loses the entry and the program goes on.
class EventLog {
 public:
  virtual ~EventLog() = default;
  /// Hands the entry to the system's log; false when it was not taken (no log, the
  /// log refused or is not a log). Callers print nothing about it.
  virtual bool Write(const LogEntry& entry) = 0;
};

/// A log that takes nothing: the platform of a machine without one.
EventLog& UnavailableEventLog();

}  // namespace platform
