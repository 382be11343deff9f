// An event log entry as an RFC 5424 syslog message.
#include "platform/SyslogMessage.h"

namespace platform {
namespace {

int SeverityCode(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Error: return 3;
    case LogSeverity::Warning: return 4;
    case LogSeverity::Notice: return 5;
    case LogSeverity::Informational: break;
  }
  return 6;
}

// A header field is printable ASCII without spaces, of a bounded length; anything else
// would shift the fields after it.
std::string HeaderField(std::string_view text, size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return "-";
  for (char ch : text) {
    if (ch < 33 || ch > 126) return "-";
  }
  return std::string(text);
}

std::string ParamValue(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char ch : value) {
    if (ch == '"' || ch == '\\' || ch == ']') escaped += '\\';
    escaped += ch;
  }
  return escaped;
}

}  // namespace

std::string SyslogMessage(const LogEntry& entry, std::string_view hostName, std::string_view appName,
                          uint32_t processId) {
  std::string message = "<" + std::to_string(kSyslogFacility * 8 + SeverityCode(entry.severity)) + ">1 ";
  message += HeaderField(entry.time, 64) + ' ';
  message += HeaderField(hostName, 255) + ' ';
  message += HeaderField(appName, 48) + ' ';
  message += std::to_string(processId) + ' ';
  message += HeaderField(entry.name, 32) + ' ';
  message += '[';
  message += kSyslogDataId;
  for (const auto& [name, value] : entry.fields) {
    if (value.empty()) continue;
    message += ' ' + name + "=\"" + ParamValue(value) + '"';
  }
  message += ']';
  if (!entry.text.empty()) message += " \xEF\xBB\xBF" + entry.text;
  return message;
}

}  // namespace platform
