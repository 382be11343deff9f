// The Windows Application event log through ReportEventW.
#include "platform/win32/ApplicationEventLog.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WidePath.h"

namespace platform::win32 {
namespace {

// Notice has no event type of its own here, so it is logged as information, as is a value outside
// the enumeration.
WORD EventType(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Error: return EVENTLOG_ERROR_TYPE;
    case LogSeverity::Warning: return EVENTLOG_WARNING_TYPE;
    case LogSeverity::Notice:
    case LogSeverity::Informational: break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

// The longest insertion string ReportEventW takes.
constexpr size_t kMaxInsertion = 31839;

}  // namespace

ApplicationEventLog::~ApplicationEventLog() {
  if (source_ != nullptr) DeregisterEventSource(static_cast<HANDLE>(source_));
}

bool ApplicationEventLog::Write(const LogEntry& entry) {
  // A failed open leaves source_ null, so the next entry tries again; an opened handle is kept
  // until the destructor.
  if (source_ == nullptr) source_ = RegisterEventSourceW(nullptr, kEventSourceName);
  if (source_ == nullptr) return false;
  std::vector<std::wstring> values;
  values.reserve(entry.fields.size());
  for (const auto& field : entry.fields) {
    std::wstring value = ToWide(field.second);
    // Cut so that one long field does not cost the whole event: 40000 UTF-16 units become 31839.
    if (value.size() > kMaxInsertion) value.resize(kMaxInsertion);
    values.push_back(std::move(value));
  }
  // These pointers borrow from `values`, which must be complete by now and stay unchanged until
  // ReportEventW returns.
  std::vector<LPCWSTR> strings;
  for (const std::wstring& value : values) strings.push_back(value.c_str());
  return ReportEventW(static_cast<HANDLE>(source_), EventType(entry.severity), 0, entry.eventId, nullptr,
                      static_cast<WORD>(strings.size()), 0, strings.data(), nullptr) != FALSE;
}

}  // namespace platform::win32
