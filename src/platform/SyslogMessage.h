// An event log entry as an RFC 5424 syslog message, the form the Linux system log
// takes on its socket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/EventLog.h"

namespace platform {

/// The facility of every message: authpriv (10). Detections name users' files and
/// programs, and the authpriv stream is the one that stays readable by administrators
/// only (auth.log, secure) and that security collectors already take in.
inline constexpr int kSyslogFacility = 10;

/// The structured data's id: a name of ours at the example enterprise number, as the
/// RFC allows for an id that is not registered.
inline constexpr std::string_view kSyslogDataId = "kestrix@32473";

/// "<PRI>1 TIME HOST APP PID MSGID [kestrix@32473 name="value"...] BOM text": the
/// priority is the facility and the entry's severity (error 3, warning 4, notice 5,
/// informational 6); fields with an empty value are left out, '"', '\' and ']' in a
/// value are escaped with '\'. A header part that is empty or not printable ASCII is
/// "-". The text follows the UTF-8 byte order mark, as the RFC asks of UTF-8 text.
std::string SyslogMessage(const LogEntry& entry, std::string_view hostName, std::string_view appName,
                          uint32_t processId);

}  // namespace platform
